#pragma once
// The AS4059 code syntax: class sets as text (6A/7B/8C/9D/10E/11F) and back,
// as operators type target and alarm classes of the portable counters.

#include "codes/As4059.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

class QTextStream;

namespace corvane::codes {

// "000" for class 000 and below, "00", "0" .. "12", and "*" for 13 and above.
QString as4059_class_text(int cls);

// The AS4059 text of the overall class of a set.
QString as4059_max_class_text(const As4059ClassSet& set);

// Class text and size letter of A..F, joined by "/": 000A/00B/1C/2D/3E/*F.
QString as4059_codes_text(const As4059ClassSet& set);
// The same text written to `out`; returns the number of characters written.
int as4059_codes_text(const As4059ClassSet& set, QTextStream& out);

// Reads a class set typed by an operator: items "<class><letter>" separated
// by "/", in any order and any subset ("7B/8C/9D"). Size codes not given stay
// 15 (not set); the text "0" alone switches the setting off (all 15). Within
// an item white space is skipped, letters count in upper case and only the
// first four remaining characters are read. Items whose last counted
// character is not A..F are ignored. A class "*" reads as not set, so that a
// printed set reads back unchanged; other text that is no number reads as 0.
// Classes above 13 become 15, below 000 become 000, and classes that share
// their limit with a higher class are moved up to it as classification does
// (000E reads as 00E).
As4059ClassSet as4059_parse(QStringView text);

// The classes A..F of a stored test as they come from its record; empty when
// the column is null.
using StoredAs4059Classes = std::array<std::optional<int>, As4059SizeCount>;

// The AS4059 text of a stored test for report sheets: the code text of its six
// classes when every one is set and lies in -2..15, otherwise "NULL".
QString AS4059Text(const StoredAs4059Classes& classes);

} // namespace corvane::codes
