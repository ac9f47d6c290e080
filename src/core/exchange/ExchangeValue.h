#pragma once
// How single values look in an exchange text, in both directions. Numbers
// are always read and written in the C locale, whatever the user's locale.

#include <QString>

#include <cstdint>
#include <optional>

namespace corvane {

class ExchangeValue {
public:
    // A Double field: "." or "," (the first of the two found) is the decimal
    // separator; a whole number without separator is read as itself. None
    // when the text is not a finite number.
    static std::optional<double> parseDouble(const QString& text);

    // A Long field: a decimal integer within the 32-bit range.
    static std::optional<std::int32_t> parseLong(const QString& text);

    // A Boolean field: any whole number (0 false, else true; the files
    // write -1 and 0) and the words true/false, yes/no, on/off in any case.
    static std::optional<bool> parseBoolean(const QString& text);

    // `ISO_Code` is stored without any blank.
    static QString isoCode(const QString& text);

    // A text field: the export wraps texts in one blank on each side inside
    // the quotes; a text that begins and ends with a blank loses that one
    // blank on each side, so texts do not grow on every export and import.
    static QString importedText(const QString& text);

    // Export forms.
    static QString exportLong(std::int64_t value);
    static QString exportDouble(double value);                   // "%f"
    static QString exportText(const QString& column, const QString& text);
    static QString exportDate(const QString& storedText);       // quoted, or "Invalid DateTime"

    // A text as it may stand between two quotes of a line: line breaks and
    // double quotes (and zero characters, which end a text) become blanks.
    static QString quotable(const QString& text);
};

} // namespace corvane
