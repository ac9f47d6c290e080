/*
 * Turns the lines of a language file into a table of numbered texts, each with a field name and
 * long and short translations, plus an optional decimal separator, and answers lookups by number
 * or by field name. read scans the lines with three states: before the "<Translations>" line only
 * "<DecimalPoint>" is taken; between items it waits for "<MLItem>"; inside an item it collects one
 * child element per line until "</MLItem>" stores the item. itemsById_ holds the items and
 * idByFieldName_ points field names at their numbers, so every lookup by field goes through the
 * number. A number without an item answers missingText().
 */
#include "lang/TextTable.h"

namespace corvane {

namespace {

// The content between `open` and `close` when the line is exactly that element.
std::optional<QString> element(const QString& line, QLatin1StringView open, QLatin1StringView close) {
    // The size check keeps the two tags from overlapping, so the length given to mid is never
    // negative; "<ID></ID>" gives an empty content.
    if (line.size() < open.size() + close.size() || !line.startsWith(open) || !line.endsWith(close))
        return std::nullopt;
    // For "<ID>42</ID>" the size is 11, open 4 and close 5, so mid(4, 2) gives "42".
    return line.mid(open.size(), line.size() - open.size() - close.size());
}

} // namespace

void TextTable::read(const QStringList& lines) {
    enum class State { BeforeTranslations, BetweenItems, InItem };
    State state = State::BeforeTranslations;
    Item current;
    QString defaultText;
    QString defaultShort;

    for (const QString& raw : lines) {
        // Lines are trimmed, so indentation does not matter. The codes "&#13" and "&#10", without
        // a semicolon, become CR and LF after trimming, so a leading or trailing one survives.
        QString line = raw.trimmed();
        line.replace(QLatin1StringView("&#13"), QStringLiteral("\r"));
        line.replace(QLatin1StringView("&#10"), QStringLiteral("\n"));

        switch (state) {
        case State::BeforeTranslations:
            if (const auto c = element(line, QLatin1StringView("<DecimalPoint>"),
                                       QLatin1StringView("</DecimalPoint>"))) {
                // A separator that is not exactly one character is ignored, and any separator read
                // earlier stays.
                if (c->size() == 1)
                    decimalPoint_ = c->front();
            } else if (line == QLatin1StringView("<Translations>")) {
                // No line leads back to this state, so a "<DecimalPoint>" after "<Translations>"
                // is not read.
                state = State::BetweenItems;
            }
            break;
        case State::BetweenItems:
            if (line == QLatin1StringView("<MLItem>")) {
                // Resets the item and its default texts, so nothing from the previous item carries
                // over.
                current = Item{};
                defaultText.clear();
                defaultShort.clear();
                state = State::InItem;
            }
            break;
        case State::InItem:
            if (const auto id = element(line, QLatin1StringView("<ID>"), QLatin1StringView("</ID>"))) {
                bool ok = false;
                // A number that does not parse leaves id at -1, and the item is then dropped at
                // "</MLItem>".
                const int n = id->toInt(&ok, 10);
                if (ok)
                    current.id = n;
            } else if (const auto f = element(line, QLatin1StringView("<FieldName>"),
                                              QLatin1StringView("</FieldName>"))) {
                current.fieldName = *f;
            } else if (const auto d = element(line, QLatin1StringView("<Default>"),
                                              QLatin1StringView("</Default>"))) {
                defaultText = *d;
                // "<Default>" sets the short default too, so a "<DefaultShort>" only wins when it
                // comes after "<Default>".
                defaultShort = *d;
            } else if (const auto t = element(line, QLatin1StringView("<Translation>"),
                                              QLatin1StringView("</Translation>"))) {
                current.translation = *t;
            } else if (const auto ds = element(line, QLatin1StringView("<DefaultShort>"),
                                               QLatin1StringView("</DefaultShort>"))) {
                defaultShort = *ds;
            } else if (const auto ts = element(line, QLatin1StringView("<TranslationShort>"),
                                               QLatin1StringView("</TranslationShort>"))) {
                current.translationShort = *ts;
            } else if (line == QLatin1StringView("</MLItem>")) {
                state = State::BetweenItems;
                // An item without a valid number is discarded; the state has already gone back to
                // BetweenItems.
                if (current.id == -1)
                    break;
                // An empty translation falls back to the default; with no "<Default>" either, it
                // stays empty.
                if (current.translation.isEmpty())
                    current.translation = defaultText;
                if (current.translationShort.isEmpty())
                    current.translationShort = defaultShort;
                // A field name seen again moves to the newer number. An item whose number is
                // already known replaces the old one, but the old field name keeps pointing at
                // that number.
                if (!current.fieldName.isEmpty())
                    idByFieldName_[current.fieldName] = current.id;
                itemsById_[current.id] = current;
            }
            break;
        }
    }
}

const TextTable::Item* TextTable::item(int id) const {
    const auto it = itemsById_.find(id);
    // Gives a pointer into the map, used only by the lookups below within one call.
    return it == itemsById_.end() ? nullptr : &it->second;
}

QString TextTable::text_field_name(int id) const {
    const Item* i = item(id);
    return i ? i->fieldName : missingText();
}

QString TextTable::text_translation(int id) const {
    const Item* i = item(id);
    return i ? i->translation : missingText();
}

QString TextTable::text_translation_short(int id) const {
    const Item* i = item(id);
    return i ? i->translationShort : missingText();
}

int TextTable::text_id_of_field(const QString& fieldName) const {
    const auto it = idByFieldName_.find(fieldName);
    // -1 stands for an unknown name; read never stores an item under -1, so text lookups with it
    // give missingText().
    return it == idByFieldName_.end() ? -1 : it->second;
}

QString TextTable::text_translation_of_field(const QString& fieldName) const {
    return text_translation(text_id_of_field(fieldName));
}

QString TextTable::apply_decimal_point(const QString& text) const {
    // Only the first "." changes: with ',' as the separator, "1.234.5" becomes "1,234.5". Text
    // without a dot, or a language without a separator, comes back unchanged.
    const qsizetype dot = text.indexOf(u'.');
    if (!decimalPoint_ || dot < 0)
        return text;
    QString result = text;
    result[dot] = *decimalPoint_;
    return result;
}

QString TextTable::field_title(const QString& fieldName) const {
    const int id = text_id_of_field(fieldName);
    const QString title = text_translation(id);
    // An unknown field gives missingText() from both lookups. A known item with an empty
    // translation returns the empty text, not its field name.
    return title == missingText() ? text_field_name(id) : title;
}

QString TextTable::field_short_title(const QString& fieldName) const {
    const int id = text_id_of_field(fieldName);
    const QString title = text_translation_short(id);
    return title == missingText() ? text_field_name(id) : title;
}

} // namespace corvane
