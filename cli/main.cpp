// lornet-cut: cuts firewall logs into rows, from scripts.
#include "lornet/cli/CutCommand.h"

#include <QString>
#include <QStringList>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return lornet::runCutCommand(arguments);
}
