#pragma once
// The numbered lists of the report forms (sample methods, reasons why a
// count is invalid, reference systems): their entries are texts of the text
// table at consecutive keys, and a test stores the chosen entry as its
// position plus one, or no value when nothing is chosen.

#include <QString>
#include <QStringList>

namespace corvane {

class TextTable;

class NumberedList {
public:
    // A list holds at most this many entries, so that it never runs into
    // the next hundred of keys (the reference explanations follow their
    // names at 1101).
    static constexpr int maxEntries = 99;

    // The texts at `firstKey`, `firstKey` + 1, ... up to the first key the
    // table does not know.
    static QStringList entries(const TextTable& texts, int firstKey);
    // The stored text of the entry at `position` (from 0); empty for none
    // (a negative position).
    static QString storedText(int position);
    // The position a stored text names in a list of `count` entries; -1
    // for no value, a text that is not a number, or a number off the list.
    static int position(const QString& storedText, int count);
};

} // namespace corvane
