#include "ProgramArguments.h"
#include "TForm5.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;
using lornet::ProgramArguments;

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The exit status of help, version and a usage error; nothing when the window is to open.
std::optional<int> answer(const ProgramArguments &arguments)
{
    switch (arguments.action) {
        case ProgramArguments::Action::Help:
            print(stdout, lornet::programHelpText());
            return 0;
        case ProgramArguments::Action::Version:
            print(stdout, lornet::programVersionText());
            return 0;
        case ProgramArguments::Action::UsageError:
            print(stderr, u"lornet: "_s + arguments.usageError + u'\n' + lornet::programUsageText());
            return 2;
        case ProgramArguments::Action::OpenWindow:
            break;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help and version need no display: answered before the application exists.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const ProgramArguments early = lornet::parseProgramArguments(rawArguments);
    if (early.action == ProgramArguments::Action::Help || early.action == ProgramArguments::Action::Version)
        return *answer(early);

    QApplication application(argc, argv);
    // Qt's own options are gone now; help after one of them is answered here.
    const ProgramArguments arguments = lornet::parseProgramArguments(QApplication::arguments().mid(1));
    if (const std::optional<int> status = answer(arguments))
        return *status;

    lornet::TForm5 Form5;
    Form5.show();
    if (!arguments.files.isEmpty())
        QTimer::singleShot(0, &Form5, [&Form5, files = arguments.files] { Form5.openLogFiles(files); });
    return application.exec();
}
