#pragma once
// Icons come from the desktop's icon theme (crisp at any scale); where the
// theme has none, a standard icon of the style stands in.

#include <QIcon>
#include <QStyle>

namespace corvane::gui {

QIcon themeIcon(const QString& name, QStyle::StandardPixmap fallback = QStyle::SP_CustomBase);

// An icon of the theme, or a drawn badge with a short `label` (crisp at
// every scale: it is drawn at the size asked for).
QIcon themeIcon(const QString& name, const QString& label);

} // namespace corvane::gui
