/*
 * Checks the reader of the CSV that mdb-export writes. A helper feeds a byte array to an
 * MdbExportCsv reader one row at a time, taking the offset each read returns as the start of the
 * next row, and renders each row as one string so a whole table of expected rows can be compared
 * at once. One table of cases covers separators and quotes inside quoted text, doubled quotes,
 * line breaks inside quotes, null against empty text, and both kinds of row end. A second table
 * covers damaged input, whose DatabaseError must name both the reader's table and the reason.
 */
#include "accessdb/MdbExportCsv.h"
#include "testdb/DatabaseError.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A row as "text|text|..." with quoted values in brackets, e.g. "1|[a,b]|".
std::string shown(const std::vector<MdbField>& fields) {
    // Empty text and null must stay apart: "1,,\"\"," renders as "1||[]|", with brackets only
    // around the quoted empty value.
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += '|';
        const std::string bytes = fields[i].bytes.toStdString();
        out += fields[i].quoted ? "[" + bytes + "]" : bytes;
    }
    return out;
}

std::vector<std::string> rows(const QByteArray& csv) {
    const MdbExportCsv reader(csv, QStringLiteral("Log"));
    std::vector<std::string> result;
    std::vector<MdbField> fields;
    // The loop ends only once an offset reaches size(), so every read must return an offset past
    // the one it was given, also for the last row "1,2" that has no line end.
    for (qsizetype offset = 0; offset < reader.size();) {
        offset = reader.read(offset, fields);
        result.push_back(shown(fields));
    }
    return result;
}

} // namespace

TEST(MdbExportCsv, RowsAsMdbExportWritesThem) {
    const struct {
        const char* csv;
        std::vector<std::string> rows;
    } cases[] = {
        {"ID,Machine\n1,\"a\"\n2,\"b\"\n", {"ID|Machine", "1|[a]", "2|[b]"}},
        {"1,\"a, b\",3\n", {"1|[a, b]|3"}},                          // comma inside quotes
        {"1,\"say \"\"hi\"\"\"\n", {"1|[say \"hi\"]"}},                // doubled quote
        {"1,\"one\r\ntwo\nthree\"\n2,\"x\"\n", {"1|[one\r\ntwo\nthree]", "2|[x]"}}, // line breaks
        {"1,,\"\",\n", {"1||[]|"}},                                   // null, empty text, null
        {"1,2\r\n3,4\r\n", {"1|2", "3|4"}},                           // CR LF row ends
        {"1,2", {"1|2"}},                                             // no line end at the end
        {"\"\"\"\"\n", {"[\"]"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows(QByteArray(c.csv)), c.rows) << c.csv;
}

TEST(MdbExportCsv, DamagedRowsAreErrorsNamingTheTable) {
    const struct {
        const char* csv;
        const char* why;
    } cases[] = {
        {"1,\"open\n", "a quoted value is not closed"},
        {"1,\"a\"b,2\n", "a quoted value is followed by other text at byte 5"},
    };
    for (const auto& c : cases) {
        const QByteArray csv(c.csv);
        // The table is given as Reference here, not the Log that rows() uses, so the expected
        // message shows that the name comes from the constructor.
        const MdbExportCsv reader(csv, QStringLiteral("Reference"));
        std::vector<MdbField> fields;
        try {
            reader.read(0, fields);
            // Getting here means read accepted damaged input, which counts as a failure.
            ADD_FAILURE() << "no error for " << c.csv;
        } catch (const DatabaseError& e) {
            // The byte position counts from zero: in "1,\"a\"b,2" the stray b is byte 5.
            EXPECT_EQ(e.text(), QStringLiteral("mdb-export gave unreadable rows of table <Reference>: ") +
                                    QString::fromLatin1(c.why));
        }
    }
}
