#pragma once
// Fills the printf-style placeholders of the string table's texts (%s, %d,
// %g, %5.1f, %%, ...) in the C locale. Texts may come from a language file,
// so a placeholder that does not match its argument, or has no argument, is
// filled as well as it can be instead of being trusted like a real printf
// format would be.

#include <QString>
#include <QVariant>

#include <initializer_list>

namespace corvane {

QString printfFormat(const QString& format, std::initializer_list<QVariant> args);

} // namespace corvane
