/*
 * Builds icons, taking a command's icon from the desktop theme when it has the named one, else
 * from the bundled SVG resources.
 */
#include "frame/ThemeIcon.h"

namespace corvane::gui {

namespace {

QIcon ownIcon(const QString& name) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(name)); }

} // namespace

QIcon commandIcon(const QString& ownName, const QString& themeName) {
    // An empty theme name skips the theme lookup and always gives the bundled icon.
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return ownIcon(ownName);
}

QIcon applicationIcon() { return ownIcon(QStringLiteral("corvane-view")); }

} // namespace corvane::gui
