/*
 * Checks how mdb-schema's CREATE TABLE text becomes a list of columns. MdbSchema::columns picks
 * out the named table from the text and gives each bracketed column its name and a Kind, and
 * kindOf gives the Kind for an Access type name. The Windows log table comes from a fixture file
 * in the fake mdbtools' directory, and two-table text checks that only the named table is read.
 * Text that describes no columns for the table, or that holds a line that is no column, must end
 * in a DatabaseError with a fixed message.
 */
#include "accessdb/MdbSchema.h"
#include "testdb/DatabaseError.h"

#include "FakeMdbTools.h"
#include "QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using Kind = MdbColumn::Kind;

namespace {

QByteArray fixture(const char* name) {
    QFile f(test::FakeMdbTools::fixtureDir(QStringLiteral("windows-db5/")) + QString::fromLatin1(name));
    // A fixture that cannot be opened yields empty text, not a stop here, so the comparison that
    // uses it fails instead.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(MdbSchema, ColumnsOfTheWindowsLogTable) {
    // The list is compared as a whole, so both the order of the columns and each Kind must match;
    // OldOnly, a column only the old table has, comes last.
    const std::vector<MdbColumn> expected{
        {"ID", Kind::Integer},           {"Machine", Kind::Text},      {"TestNumber", Kind::Integer},
        {"Type", Kind::Integer},         {"DateTime", Kind::DateTime}, {"TestRef", Kind::Text},
        {"ISO_Code", Kind::Text},        {"ISO4", Kind::Integer},      {"TotalCount4", Kind::Integer},
        {"Customer", Kind::Text},        {"TankVolume", Kind::Real},   {"SampleDate", Kind::DateTime},
        {"AnalysisRequestedCounting", Kind::Boolean},                  {"CountingNotes", Kind::Text},
        {"Temperature", Kind::Real},     {"OldOnly", Kind::Text},
    };
    EXPECT_EQ(MdbSchema::columns(fixture("schema-Log.txt"), QStringLiteral("Log")), expected);
}

TEST(MdbSchema, KindsOfAccessTypes) {
    const struct {
        const char* type;
        Kind kind;
    } cases[] = {
        {"Byte", Kind::Integer},     {"Integer", Kind::Integer}, {"Long Integer", Kind::Integer},
        {"Single", Kind::Real},      {"Double", Kind::Real},     {"Currency", Kind::Real},
        {"Numeric", Kind::Real},     {"Boolean", Kind::Boolean}, {"DateTime", Kind::DateTime},
        {"Text", Kind::Text},        {"Memo/Hyperlink", Kind::Text}, {"OLE", Kind::Text},
        {"Replication ID", Kind::Text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MdbSchema::kindOf(QString::fromLatin1(c.type)), c.kind) << c.type;
}

TEST(MdbSchema, OnlyTheNamedTableAndClearErrors) {
    // Table A comes first and its column X must not leak into Log; "My Notes" keeps its space,
    // although its line ends with a size in parentheses, and the ID line ends with ", ".
    const QByteArray two = "CREATE TABLE [A]\n (\n\t[X]\t\t\tText (50)\n);\n"
                           "CREATE TABLE [Log]\n (\n\t[ID]\t\t\tLong Integer, \n\t[My Notes]\t\t\tMemo/Hyperlink (255)\n);\n";
    EXPECT_EQ(MdbSchema::columns(two, QStringLiteral("Log")),
              (std::vector<MdbColumn>{{"ID", Kind::Integer}, {"My Notes", Kind::Text}}));

    const struct {
        QByteArray text;
        const char* message;
    } bad[] = {
        {"CREATE TABLE [A]\n (\n\t[X]\t\t\tText (50)\n);\n", "mdb-schema described no columns of table <Log>."},
        {"CREATE TABLE [Log]\n (\n\t[ID] Long Integer,\n\tgarbage\n);\n",
         "Table <Log> of the old database cannot be read: mdb-schema: garbage"},
    };
    for (const auto& c : bad) {
        try {
            MdbSchema::columns(c.text, QStringLiteral("Log"));
            // Reaching this line means the text was accepted when it should have been refused.
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.text(), QString::fromLatin1(c.message));
        }
    }
}
