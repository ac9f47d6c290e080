// corvane-view: the desktop program.

#include "app/App.h"
#include "frame/ThemeIcon.h"
#include "settings/CKVTCommandLineInfo.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QApplication>
#include <QTextStream>

using corvane::builtinText;
using corvane::CKVTCommandLineInfo;
using corvane::Str;

namespace {

// Collects the arguments after the program name, decoded from the local 8-bit encoding; Qt's own
// options are still among them at this point.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    // --help and --version answer before any window (or display) is needed.
    CKVTCommandLineInfo early;
    // This early parse only decides --help and --version. Unknown options are not reported here,
    // because Qt has not yet removed its own.
    early.parse(argumentsOf(argc, argv));
    if (early.help || early.version) {
        QTextStream out(stdout);
        if (early.help)
            out << CKVTCommandLineInfo::usage();
        else
            out << builtinText(Str::ApplicationTitle) << QLatin1Char(' ') << QStringLiteral(CORVANE_VERSION) << QLatin1Char('\n');
        // Returns exit status 0 without creating a QApplication, so no display is needed.
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(builtinText(Str::ApplicationTitle));
    QApplication::setOrganizationName(builtinText(Str::CompanyKey));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("corvane-view"));
    QApplication::setWindowIcon(corvane::gui::applicationIcon());
    // Qt has taken its own options (-platform ...) by now.
    const QStringList arguments = application.arguments().mid(1);
    CKVTCommandLineInfo line;
    line.parse(arguments);
    // Any unknown option is listed, comma-separated, on stderr and ends the program with status 2
    // before any window opens.
    if (!line.unknownOptions.isEmpty()) {
        QTextStream(stderr) << corvane::printfFormat(builtinText(Str::UnknownOptions),
                                                     {line.unknownOptions.join(QStringLiteral(", "))})
                            << QLatin1Char('\n');
        return 2;
    }
    corvane::gui::App app;
    // A failed InitInstance ends the program with status 1, without entering the event loop.
    if (!app.InitInstance(arguments))
        return 1;
    const int code = application.exec();
    // ExitInstance runs after the event loop ends, and the loop's exit code becomes the program's.
    app.ExitInstance();
    return code;
}
