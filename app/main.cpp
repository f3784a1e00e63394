#include "TForm5.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    lornet::TForm5 Form5;
    Form5.show();
    return application.exec();
}
