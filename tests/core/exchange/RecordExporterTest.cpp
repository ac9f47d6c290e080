/*
 * Exercises RecordExporter on both database engines. Tests are inserted into a fresh source
 * database and exported as comma-separated text through a filter query; the text is often imported
 * into a second database so the rows can be compared. The fixture opens source and target in
 * SetUp, addSamples fills source with one test of awkward values and one almost empty test, and
 * most exports use the unfiltered query from everything(). Further tests cover C-locale numbers,
 * filtering, line-by-line writing with progress and stop, and identical output from SQLite and
 * PostgreSQL.
 */
#include "exchange/ExchangeText.h"
#include "exchange/RecordExporter.h"
#include "exchange/RecordImporter.h"
#include "testdb/OperationProgress.h"
#include "viewdoc/CKVTQuery.h"
#include "viewdoc/FieldDescription.h"
#include "viewdoc/FilterQueryBuilder.h"

#include "EngineTest.h"
#include "ImportTestSupport.h"
#include "QtPrinters.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <clocale>

using namespace corvane;

namespace {

// Holds the quoted names of every Log column except ID, joined by commas, for selecting rows to
// compare. ID is left out because the importer never imports it, so the target's ids need not
// match the source's.
const QString allColumnsExceptId = [] {
    QStringList names;
    for (const LogColumn& c : LogSchema::columns()) {
        if (QLatin1StringView(c.name) != u"ID")
            names << quoteIdentifier(QString::fromLatin1(c.name));
    }
    return names.join(u',');
}();

FilterQuery everything(const TestDatabase& db) {
    // The fields live in a static so they outlive this call, and each call replaces them with the
    // fields of `db`. An empty CKVTQuery sets no filter, so the built query covers every test.
    static std::vector<FieldDescription> fields;
    fields = FieldDescription::ofQueryLog(db);
    CKVTQuery q;
    return FilterQueryBuilder(fields).build(q);
}

// Runs `body` with the C library and Qt under a German locale, when it exists.
template <class Body>
bool underGermanLocale(Body body) {
    // Saves the current C locale so it can be restored after body. If de_DE.UTF-8 cannot be set,
    // body is not run and false lets the caller skip.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return false;
    const QLocale savedQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    body();
    QLocale::setDefault(savedQt);
    std::setlocale(LC_ALL, saved.c_str());
    return true;
}

} // namespace

// EngineTest runs each test once per engine, and newDatabase gives a fresh database of that
// engine. SetUp returns early for a skipped engine, so no database is opened then.
class RecordExporterTest : public test::EngineTest {
protected:
    test::TemplateDatabase source;
    test::TemplateDatabase target;

    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        source.open(newDatabase());
        target.open(newDatabase());
    }

    void addSamples() {
        // The first test carries a quoted name with a comma, a CR LF in TestRef, letters outside
        // ASCII, a negative real, a yes flag of 1, a no flag of 0 and the largest 32-bit count.
        // The second test has only a padded Machine and a time.
        source.db.insert(QStringLiteral("Log"),
                         {{"Machine", QStringLiteral("Pump \"A\", line 1")},
                          {"TestNumber", 17},
                          {"DateTime", QStringLiteral("2021-03-04 05:06:07")},
                          {"ISO_Code", QStringLiteral("18/16/13")},
                          {"TestRef", QStringLiteral("first\r\nsecond")},
                          {"Customer", QStringLiteral("Kühlerwerk Größe, Łódź")},
                          {"TankVolume", 45.5},
                          {"RH", -1.25},
                          {"AnalysisRequestedWater", 1},
                          {"AnalysisRequestedTAN", 0},
                          {"TotalCount4", 2147483647},
                          {"SampleDate", QStringLiteral("2021-03-01 00:00:00")}});
        source.db.insert(QStringLiteral("Log"), {{"Machine", QStringLiteral(" padded ")},
                                                 {"DateTime", QStringLiteral("2021-03-05 00:00:00")}});
    }
};
CORVANE_ON_BOTH_ENGINES(RecordExporterTest);

TEST_P(RecordExporterTest, EmptySelectionGivesEmptyText) {
    // With no tests the export is empty text, without even a header line.
    EXPECT_EQ(RecordExporter::export_records(source.db, everything(source.db)), QString());
}

TEST_P(RecordExporterTest, LineLayout) {
    addSamples();
    const QString text = RecordExporter::export_records(source.db, everything(source.db));
    // The text ends with a newline, so splitting gives the header, two test lines and one empty
    // piece: four in all.
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], QString());
    // The header starts with an empty field before Machine and names no ID column.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(",\"Machine\",\"TestNumber\",\"Type\",\"DateTime\"")))
        << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("\"ID\"")));
    const QStringList header = ExchangeText::splitFields(lines[0]);
    const QStringList row = ExchangeText::splitFields(lines[1]);
    ASSERT_EQ(header.size(), row.size());
    // Looks a cell up by its column name through the header, so the checks do not depend on column
    // positions.
    const auto cell = [&](const char* name) { return row[header.indexOf(QString::fromLatin1(name))]; };
    // Each text is quoted with one blank added on each side and its quotes turned into blanks.
    // Numbers go unquoted, and the empty Type is an empty field.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral(",\" Pump  A , line 1 \",17,,\"2021-03-04 05:06:07\"")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",\"18/16/13\",")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",\"2021-03-01 00:00:00\",")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",\" Kühlerwerk Größe, Łódź \",")));
    EXPECT_EQ(cell("TestRef"), QStringLiteral(" first  second "));
    // Reals are written with six decimals, a yes flag as -1, and a NULL Temperature as an empty
    // field.
    EXPECT_EQ(cell("TankVolume"), QStringLiteral("45.500000"));
    EXPECT_EQ(cell("RH"), QStringLiteral("-1.250000"));
    EXPECT_EQ(cell("AnalysisRequestedWater"), QStringLiteral("-1"));
    EXPECT_EQ(cell("AnalysisRequestedTAN"), QStringLiteral("0"));
    EXPECT_EQ(cell("TotalCount4"), QStringLiteral("2147483647"));
    EXPECT_EQ(cell("Temperature"), QString());
}

TEST_P(RecordExporterTest, RoundTripGivesBackTheSameRows) {
    addSamples();
    const QString text = RecordExporter::export_records(source.db, everything(source.db));
    const ImportResult r = RecordImporter(target.db).import_records(text, nullptr, 0);
    EXPECT_EQ(r.added, 2);
    const QString sql = QStringLiteral("SELECT %1 FROM \"Log\" ORDER BY \"ID\"").arg(allColumnsExceptId);
    QStringList expected = source.rows(sql);
    // Line breaks and quotes inside texts become blanks; everything else,
    // commas and letters of any script included, comes back as it was.
    expected.replaceInStrings(QStringLiteral("Pump \"A\", line 1"), QStringLiteral("Pump  A , line 1"));
    expected.replaceInStrings(QStringLiteral("first\r\nsecond"), QStringLiteral("first  second"));
    // The blanks the export adds around each text are dropped again on import, so only the quote
    // and line-break changes remain in the expected rows.
    EXPECT_EQ(target.rows(sql), expected);
    // A second pass changes nothing: texts do not grow.
    test::TemplateDatabase again;
    again.open(newDatabase());
    RecordImporter(again.db).import_records(
        RecordExporter::export_records(target.db, everything(target.db)), nullptr, 0);
    EXPECT_EQ(again.rows(sql), expected);
}

TEST_P(RecordExporterTest, NumbersStayInTheCLocaleUnderAGermanDesktop) {
    addSamples();
    QString text;
    ImportResult r;
    // Both the export and an import of a quoted decimal comma, "1,25", run under German C and Qt
    // locales.
    const bool ran = underGermanLocale([&] {
        text = RecordExporter::export_records(source.db, everything(source.db));
        r = RecordImporter(target.db).import_records(
            QStringLiteral("DateTime,TankVolume,RH\n2021-01-01 00:00:00,45.5,\"1,25\"\n"), nullptr, 0);
    });
    if (!ran)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    // The export still uses a decimal point, and the import reads both 45.5 and "1,25" as numbers.
    EXPECT_TRUE(text.contains(QStringLiteral(",45.500000,"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("45,5")));
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(target.rows(QStringLiteral("SELECT \"TankVolume\", \"RH\" FROM \"Log\"")), QStringList{"45.5|1.25"});
}

TEST_P(RecordExporterTest, ExportFollowsTheFilterNotTheSort) {
    addSamples();
    source.db.insert(QStringLiteral("Log"), {{"Machine", QStringLiteral("other")},
                                             {"DateTime", QStringLiteral("2020-01-01 00:00:00")}});
    const auto fields = FieldDescription::ofQueryLog(source.db);
    CKVTQuery q;
    // Every field gets an empty from-text except the fifth, so only that one bound filters. The
    // sort field must not change which tests are exported.
    q.fromTexts = QStringList(int(fields.size()), QString());
    q.fromTexts[4] = QStringLiteral("2021-03-05 00:00:00");
    q.sortField = QStringLiteral("Machine");
    const QString text = RecordExporter::export_records(source.db, FilterQueryBuilder(fields).build(q));
    // Only the 2021-03-05 test passes the bound, so the text holds the header and one line (two
    // newlines), and its padded Machine shows up with doubled blanks.
    EXPECT_EQ(text.count(u'\n'), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("\"  padded  \"")));
}

namespace {

// An output that asks the export to stop once it holds `lines` lines.
class StoppingBuffer : public QBuffer {
public:
    StoppingBuffer(OperationProgress& progress, int lines) : progress_(progress), lines_(lines) {
        // Opens the buffer write-only at once, so write_records can write into it without opening
        // it.
        open(QIODevice::WriteOnly);
    }

protected:
    // After each write it counts the newlines in the whole buffer. Once there are at least lines_,
    // it asks progress to stop; the write itself still succeeds.
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 written = QBuffer::writeData(data, size);
        if (buffer().count('\n') >= lines_)
            progress_.requestStop();
        return written;
    }

private:
    OperationProgress& progress_;
    int lines_;
};

} // namespace

TEST_P(RecordExporterTest, WritesTheSameTextLineByLineAndCountsTheTests) {
    addSamples();
    OperationProgress progress;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // write_records returns true when it runs to the end, and its UTF-8 bytes must equal the text
    // export_records gives. Progress counts tests, not lines, so total and done are 2.
    EXPECT_TRUE(RecordExporter::write_records(source.db, everything(source.db), out, &progress));
    EXPECT_EQ(QString::fromUtf8(out.data()), RecordExporter::export_records(source.db, everything(source.db)));
    EXPECT_EQ(progress.total(), 2);
    EXPECT_EQ(progress.done(), 2);
}

TEST_P(RecordExporterTest, StopsBetweenTwoTestsAndSaysSo) {
    for (int i = 0; i < 5; ++i)
        source.db.insert(QStringLiteral("Log"), {{"Machine", QStringLiteral("M%1").arg(i)}});
    OperationProgress progress;
    // The header and two tests, then the request.
    StoppingBuffer out(progress, 3);
    // The false result reports the stop. total still counts all five tests, done only the two
    // written, and the buffer holds exactly three lines, so the stop falls between whole tests.
    EXPECT_FALSE(RecordExporter::write_records(source.db, everything(source.db), out, &progress));
    EXPECT_EQ(progress.total(), 5);
    EXPECT_EQ(progress.done(), 2);
    EXPECT_EQ(out.data().count('\n'), 3);
}

TEST(RecordExportAcrossEngines, TheSameImportedFileExportsByteForByteTheSame) {
    if (test::testServerUrl().isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for the tests: set CORVANE_TEST_PG_URL "
                        "(tools/test-postgres.sh starts one)";
    // Every column, values at the edges of their types, texts of several
    // scripts, empty fields, and tests in no order of time.
    QString text = QStringLiteral("DateTime,Machine,TestNumber,TankVolume,Viscosity,RH,ISO_Code,"
                                  "AnalysisRequestedWater,Customer,SampleDate,TotalCount4,Temperature\n");
    const char* rows[] = {
        "2021-03-04 05:06:07,\"Pump \"\"A\"\", line 1\",-2147483648,0.1,1e-7,-1.25,18/16/13,-1,K\u00fchler \u0141\u00f3d\u017a,2021-03-01 00:00:00,2147483647,",
        "2020-12-31 23:59:59,,0,123456789.125,,100,,0,\u041c\u0430\u0448\u0438\u043d\u0430,,0,-40.5",
        "2022-01-01 00:00:00,b,7,2.5e300,0.30000000000000004,,19/17/14,,,,,",
        "2022-01-01 00:00:01,a,8,,,,,,,,,",
    };
    for (const char* row : rows)
        text += QString::fromUtf8(row) + u'\n';
    test::TestEnvironment env;
    const QString file = env.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(file);
    const test::ServerDatabase server;
    createTestDatabase(server.url());
    QStringList exports;
    // The same text goes into a fresh SQLite file and a fresh server database. Each export then
    // gets the Machine values appended in the list's sort order, joined by "|".
    for (const QString& location : {file, server.url()}) {
        test::TemplateDatabase d;
        d.open(location);
        const ImportResult r = RecordImporter(d.db).import_records(text, nullptr, 0);
        EXPECT_EQ(r.added, 4);
        exports << RecordExporter::export_records(d.db, everything(d.db));
        // In the list's order too: by a text column, empty ones first.
        const auto fields = FieldDescription::ofQueryLog(d.db);
        CKVTQuery q;
        q.sortField = QStringLiteral("Machine");
        QStringList ids;
        QSqlQuery sorted = d.db.exec(FilterQueryBuilder(fields).build(q).select(QStringLiteral("\"Machine\""), true));
        while (sorted.next())
            ids << sorted.value(0).toString();
        exports.back() += ids.join(u'|');
    }
    // The two results must match byte for byte. Five newlines means the header plus four tests;
    // the appended Machine list adds none.
    EXPECT_EQ(exports[0].toUtf8(), exports[1].toUtf8());
    EXPECT_EQ(exports[0].count(u'\n'), 5);
}
