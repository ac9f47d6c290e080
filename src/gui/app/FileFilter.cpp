/*
 * Turns "Name|patterns|…||" pairs into dialog filters: "Text|*.txt;*.csv||" gives "Text (*.txt
 * *.csv)", stopping at the first empty name or unpaired part.
 */
#include "app/FileFilter.h"

#include <QStringList>

namespace corvane::gui {

QString dialogFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        // A name that already contains a parenthesis is kept as it stands, without the pattern
        // list.
        entries << (parts[i].contains(u'(') ? parts[i] : parts[i] + QStringLiteral(" (") + patterns + u')');
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace corvane::gui
