#pragma once
// The program's file filters are written "Name|*.ext|Name|*.ext||"; file
// dialogs want "Name (*.ext);;Name (*.ext)".

#include <QString>

namespace corvane::gui {

QString dialogFilter(const QString& filter);

} // namespace corvane::gui
