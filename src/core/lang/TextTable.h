#pragma once
// The text table: translated names of the test fields and numbered texts
// (reference systems, sample methods, counting failure reasons), read from
// the language file. Every lookup of a missing text gives "xx:??".

#include <QChar>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace corvane {

class TextTable {
public:
    struct Item {
        int id = -1;
        QString fieldName;
        QString translation;
        QString translationShort;
    };

    // Shown wherever a text is missing.
    static QString missingText() { return QStringLiteral("xx:??"); }

    // Reads the lines of a language file. Items are added to those already
    // in the table; an item with a number already known replaces it.
    void read(const QStringList& lines);

    QString text_field_name(int id) const;
    QString text_translation(int id) const;
    QString text_translation_short(int id) const;
    int text_id_of_field(const QString& fieldName) const;
    QString text_translation_of_field(const QString& fieldName) const;

    // Replaces the first "." by the language's decimal separator, if it has one.
    QString apply_decimal_point(const QString& text) const;

    // Long and short title of a field: its translation, or its field name
    // when the translation is missing ("xx:??" without an item).
    QString field_title(const QString& fieldName) const;
    QString field_short_title(const QString& fieldName) const;

    std::optional<QChar> decimalPoint() const { return decimalPoint_; }

private:
    const Item* item(int id) const;

    std::optional<QChar> decimalPoint_;
    std::map<int, Item> itemsById_;
    std::map<QString, int> idByFieldName_;
};

} // namespace corvane
