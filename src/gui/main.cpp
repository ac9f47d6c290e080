// corvane-view: the desktop program.

#include "app/App.h"
#include "text/Str.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(corvane::builtinText(corvane::Str::ApplicationTitle));
    QApplication::setOrganizationName(corvane::builtinText(corvane::Str::CompanyKey));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("corvane-view"));
    corvane::gui::App app;
    if (!app.InitInstance(application.arguments().mid(1)))
        return 1;
    const int code = application.exec();
    app.ExitInstance();
    return code;
}
