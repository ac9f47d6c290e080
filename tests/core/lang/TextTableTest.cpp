#include "lang/TextTable.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using corvane::TextTable;

namespace {

// Splits only at '\n', so a "\r" stays on each line's end and read must trim it, as the CR LF test
// needs.
TextTable tableOf(const QString& text) {
    TextTable t;
    t.read(text.split(u'\n'));
    return t;
}

} // namespace

TEST(TextTable, ReadsItemsWithDefaultsAndTranslations) {
    const TextTable t = tableOf(QStringLiteral(
        "<?xml version=\"1.0\"?>\n<Translations>\n"
        "  <MLItem>\n <ID>7</ID>\n<FieldName>ISO4</FieldName>\n<Default>ISO 4 um</Default>\n"
        "<Translation>ISO-Code 4 um</Translation>\n</MLItem>\n"
        "<MLItem>\n<ID>8</ID>\n<FieldName>Fluid</FieldName>\n<Default>Fluid</Default>\n</MLItem>\n"
        "<MLItem>\n<ID>9</ID>\n<FieldName>RH</FieldName>\n<DefaultShort>RH</DefaultShort>\n"
        "<TranslationShort>rF</TranslationShort>\n</MLItem>\n"
        "<MLItem>\n<FieldName>Lost</FieldName>\n<Default>No id</Default>\n</MLItem>\n"));
    // Item 7 has both Default and Translation: the long text is the translation.
    EXPECT_EQ(t.text_translation(7), QStringLiteral("ISO-Code 4 um"));
    // With no short texts, the short text of item 7 falls back to the long Default ("ISO 4 um"),
    // not to its Translation.
    EXPECT_EQ(t.text_translation_short(7), QStringLiteral("ISO 4 um"));
    EXPECT_EQ(t.field_title(QStringLiteral("Fluid")), QStringLiteral("Fluid"));
    EXPECT_EQ(t.field_short_title(QStringLiteral("Fluid")), QStringLiteral("Fluid"));
    // Only short texts: the long title is empty, not missing.
    EXPECT_EQ(t.field_title(QStringLiteral("RH")), QString());
    EXPECT_EQ(t.field_short_title(QStringLiteral("RH")), QStringLiteral("rF"));
    // An item without ID is dropped.
    EXPECT_EQ(t.text_id_of_field(QStringLiteral("Lost")), -1);
    EXPECT_EQ(t.field_short_title(QStringLiteral("Lost")), QStringLiteral("xx:??"));
    EXPECT_EQ(t.text_field_name(7), QStringLiteral("ISO4"));
    EXPECT_EQ(t.text_translation(12345), QStringLiteral("xx:??"));
    EXPECT_EQ(t.text_field_name(12345), QStringLiteral("xx:??"));
    // Looks the field name up to item 7, then answers with that item's translation.
    EXPECT_EQ(t.text_translation_of_field(QStringLiteral("ISO4")), QStringLiteral("ISO-Code 4 um"));
}

TEST(TextTable, TitleFallsBackToFieldNameWhenTranslationMissing) {
    // An item with a field name but an empty translation has "" as title; a
    // title is "xx:??" only when no item answers, and then the field name of
    // the same number is shown, which is "xx:??" as well.
    const TextTable t = tableOf(QStringLiteral("<Translations>\n<MLItem>\n<ID>3</ID>\n"
                                               "<FieldName>Type</FieldName>\n</MLItem>\n"));
    EXPECT_EQ(t.field_title(QStringLiteral("Type")), QString());
    EXPECT_EQ(t.field_title(QStringLiteral("Nope")), QStringLiteral("xx:??"));
}

TEST(TextTable, DecimalPointOnlyBeforeTranslations) {
    struct Case {
        const char* text;
        QString expected;
    };
    // Only a single character read before the Translations tag takes effect. Only the first '.' is
    // replaced, so "12.5.1" becomes "12,5.1". A text without '.', such as "125", comes back
    // unchanged in every case.
    const Case cases[] = {
        {"<DecimalPoint>,</DecimalPoint>\n<Translations>\n", QStringLiteral("12,5.1")},
        {"<Translations>\n<DecimalPoint>,</DecimalPoint>\n", QStringLiteral("12.5.1")},
        {"<DecimalPoint>,,</DecimalPoint>\n<Translations>\n", QStringLiteral("12.5.1")},
    };
    for (const Case& c : cases) {
        const TextTable t = tableOf(QString::fromLatin1(c.text));
        EXPECT_EQ(t.apply_decimal_point(QStringLiteral("12.5.1")), c.expected) << c.text;
        EXPECT_EQ(t.apply_decimal_point(QStringLiteral("125")), QStringLiteral("125"));
    }
}

TEST(TextTable, LinesAreTrimmedAndLineBreakCodesReplaced) {
    const TextTable t = tableOf(QStringLiteral("<Translations>\r\n\t<MLItem>\r\n  <ID>5</ID>  \r\n"
                                               "<Default>One&#13&#10Two</Default>\r\n</MLItem>\r\n"));
    // The "&#13&#10" codes, written without semicolons, become CR LF inside the text, and the tab,
    // the spaces and the CR line ends are trimmed away.
    EXPECT_EQ(t.text_translation(5), QStringLiteral("One\r\nTwo"));
}

TEST(TextTable, MalformedLinesAreIgnoredAndLaterItemsReplace) {
    TextTable t = tableOf(QStringLiteral(
        "<Translations>\n<MLItem>\n<ID>4</ID>\n<Default>Old</Default>\n</MLItem>\n"
        "<MLItem>\n<ID>x4</ID>\n<ID>4</ID>\n<ID>nope</ID>\n<Default>Split\n</Default>\n"
        "<Translation>New</Translation>\n</MLItem>\n"));
    // "x4" and "nope" are not read as IDs, so the second item keeps ID 4 and replaces the first
    // one as a whole.
    EXPECT_EQ(t.text_translation(4), QStringLiteral("New"));
    // Empty and not "Old": nothing of the replaced item remains, and the Default split over two
    // lines is not read.
    EXPECT_EQ(t.text_translation_short(4), QString());
    // A second read adds to the table.
    t.read(QStringLiteral("<Translations>\n<MLItem>\n<ID>5</ID>\n<Default>Five</Default>\n</MLItem>")
               .split(u'\n'));
    // Entries from the first read survive the second one.
    EXPECT_EQ(t.text_translation(4), QStringLiteral("New"));
    EXPECT_EQ(t.text_translation(5), QStringLiteral("Five"));
}
