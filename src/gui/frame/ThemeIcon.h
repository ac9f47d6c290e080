#pragma once
// Icons come from the desktop's icon theme (crisp at any scale); where the
// theme has none, a standard icon of the style stands in.

#include <QIcon>
#include <QStyle>

namespace corvane::gui {

QIcon themeIcon(const QString& name, QStyle::StandardPixmap fallback = QStyle::SP_CustomBase);

} // namespace corvane::gui
