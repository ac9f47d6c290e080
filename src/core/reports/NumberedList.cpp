/*
 * Turns text-table keys into list entries and converts between a list position and its stored
 * text.
 */
#include "reports/NumberedList.h"

#include "lang/TextTable.h"

namespace corvane {

QStringList NumberedList::entries(const TextTable& texts, int firstKey) {
    QStringList result;
    for (int key = firstKey; key < firstKey + maxEntries; ++key) {
        const QString text = texts.text_translation(key);
        // Entries stop at the first gap, so a key missing in the middle hides every later one.
        if (text == TextTable::missingText())
            break;
        result << text;
    }
    return result;
}

QString NumberedList::storedText(int position) {
    // Position 2 is stored as "3".
    return position < 0 ? QString() : QString::number(position + 1);
}

int NumberedList::position(const QString& storedText, int count) {
    bool ok = false;
    const int value = storedText.trimmed().toInt(&ok);
    // For example, " 3 " with count 5 gives 2, while "0", "6" and "x" give -1.
    return ok && value >= 1 && value <= count ? value - 1 : -1;
}

} // namespace corvane
