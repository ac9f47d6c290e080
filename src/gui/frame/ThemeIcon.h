#pragma once
// Icons of the program's commands. The program ships its own set (SVG, crisp
// at any scale; one distinct icon per command); where the desktop's icon
// theme has an icon of the command's standard name, that one is used so that
// the program fits the desktop.

#include <QIcon>

namespace corvane::gui {

// The theme's `themeName` when the theme has it, else the own icon `ownName`.
// Without a theme name, always the own icon.
QIcon commandIcon(const QString& ownName, const QString& themeName = QString());

// The program's own icon: windows, the About box and the desktop file.
QIcon applicationIcon();

} // namespace corvane::gui
