// Rows stored by the inserter of either engine: on a server many rows go in
// one statement, as arrays of each column's values, which must give every
// value back as it was bound.

#include "EngineTest.h"
#include "QtPrinters.h"
#include "testdb/TestDatabase.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Bind index i of the inserter refers to entry i here, so Machine is 0 and Temperature is 3.
const QStringList columns{QStringLiteral("Machine"), QStringLiteral("DateTime"), QStringLiteral("TestNumber"),
                          QStringLiteral("Temperature")};

} // namespace

// Runs once per engine. On a server one statement stores several rows; on a file each row is
// stored alone.
class RowInserterTest : public test::EngineTest {
protected:
    TestDatabase db;
    void SetUp() override {
        EngineTest::SetUp();
        // When the engine is unavailable the test is skipped and no database is opened.
        if (!IsSkipped())
            db.open(newDatabase());
    }

    // One test: a machine and a time, the rest empty.
    static void bindTest(RowInserter& inserter, const QString& machine, const QString& time) {
        inserter.bindText(0, machine);
        inserter.bindText(1, time);
        // TestNumber and Temperature stay NULL, which rows() prints as <null>.
        inserter.bindNull(2);
        inserter.bindNull(3);
    }

    // Every test in the order of its key, its values joined by "|".
    QStringList rows() const {
        QStringList result;
        // Ordering by ID gives insertion order, which the expected lists follow.
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"Machine\", \"DateTime\", \"TestNumber\", \"Temperature\" "
                                             "FROM \"Log\" ORDER BY \"ID\""));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                // The columns of the row come in the SELECT order above; index 3 is Temperature.
                const QVariant v = q.value(i);
                // Temperature: the double as its shortest text, whichever engine read it.
                values << (v.isNull() ? QStringLiteral("<null>")
                           : i == 3   ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)
                                      : v.toString());
            }
            result << values.join(u'|');
        }
        return result;
    }
};
// Instantiates every TEST_P below for both engines.
CORVANE_ON_BOTH_ENGINES(RowInserterTest);

TEST_P(RowInserterTest, EveryValueComesBackAsItWasBound) {
    const struct {
        const char16_t* machine; // nullptr: NULL
        qint64 number;
        double temperature;
        const char* stored; // the Temperature read back
    } cases[] = {
        {u"say \"hi\"", 1, 0.1, "0.1"},
        {u"back\\slash\\", -2147483648LL, -1e-300, "-1e-300"},
        {u"{braces},commas", 2147483647LL, 1.0000000000000002e+20, "100000000000000020000"},
        {u"NULL", 0, 1.0 / 3.0, "0.3333333333333333"},
        {u"", 7, 40.25, "40.25"},
        {u"  spaced  ", 8, -1.5, "-1.5"},
        {u"\u0141\u00f3d\u017a \u20ac \U0001F600", 9, 123456789.0, "123456789"},
        {nullptr, 10, 2.5e-7, "2.5e-07"},
    };
    // Room for five rows. The first five cases fill it and are stored inside the loop, and the
    // last three wait for the store after it, so both a full batch and a partial batch are
    // checked.
    const auto inserter = db.inserter(QStringLiteral("Log"), columns, 5);
    TestDatabase::Transaction transaction(db);
    QStringList expected;
    int second = 0;
    for (const auto& c : cases) {
        // Seconds 01 to 08, zero-padded to two digits, give every case its own time, so none is
        // taken for a duplicate.
        const QString time = QStringLiteral("2024-01-01 00:00:%1").arg(++second, 2, 10, QChar(u'0'));
        if (c.machine)
            inserter->bindText(0, QString::fromUtf16(c.machine));
        else
            inserter->bindNull(0);
        inserter->bindText(1, time);
        inserter->bindInt(2, c.number);
        inserter->bindDouble(3, c.temperature);
        inserter->add();
        // full turns true after the fifth add on a server; on a file it does so after every add.
        if (inserter->full())
            inserter->store();
        // The expected line uses the same <null> marker and the text each case gives for
        // Temperature, e.g. 1.0/3.0 at shortest precision reads 0.3333333333333333.
        expected << (c.machine ? QString::fromUtf16(c.machine) : QStringLiteral("<null>")) + u'|' + time + u'|' +
                        QString::number(c.number) + u'|' + QString::fromLatin1(c.stored);
    }
    // Stores the three rows still waiting.
    inserter->store();
    transaction.commit();
    EXPECT_EQ(rows(), expected);
    // The texts are texts, not taken for NULL or for numbers.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\" WHERE \"Machine\" = 'NULL'")).toInt(), 1);
    // The empty text stays an empty text and does not come back as NULL.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\" WHERE \"Machine\" = ''")).toInt(), 1);
}

TEST_P(RowInserterTest, DuplicatesAreCountedAndRefusedRowsLeftOutAlone) {
    // On a file each row is stored on its own, which the file test further down covers.
    if (!onServer())
        GTEST_SKIP() << "one row a statement on a file: StoredOneByOneOnAFile";
    // A row already in the table at the same time as the second batch entry, so that entry counts
    // as a duplicate.
    db.exec(QStringLiteral("INSERT INTO \"Log\" (\"Machine\", \"DateTime\") VALUES ('old', '2024-01-01 00:00:02')"));
    const auto inserter = db.inserter(QStringLiteral("Log"), columns, 10);
    const struct {
        const char* machine;
        const char* time;
    } batch[] = {
        {"a", "2024-01-01 00:00:01"},
        {"stored before", "2024-01-01 00:00:02"},
        {"b", "2024-01-01 00:00:03"},
        {"same time as b", "2024-01-01 00:00:03"},
        {"c", "2024-01-01 00:00:04"},
    };
    TestDatabase::Transaction transaction(db);
    for (const auto& t : batch) {
        bindTest(*inserter, QString::fromLatin1(t.machine), QString::fromLatin1(t.time));
        inserter->add();
    }
    // Five rows wait under a capacity of ten, so the inserter is not full and nothing is written
    // until store.
    EXPECT_EQ(inserter->waiting(), 5);
    EXPECT_FALSE(inserter->full());
    StoredRows stored = inserter->store();
    // Added are a, b and c. The duplicates are the entry at the pre-stored time and the entry with
    // b's time, so a clash inside one statement counts like a clash with an earlier row.
    EXPECT_EQ(stored.added, 3);
    EXPECT_EQ(stored.duplicates, 2);
    EXPECT_TRUE(stored.refused.empty());

    // A refusal of one row stores the others of its statement.
    bindTest(*inserter, QStringLiteral("d"), QStringLiteral("2024-01-01 00:00:05"));
    inserter->add();
    bindTest(*inserter, QStringLiteral("no date"), QStringLiteral("yesterday"));
    inserter->add();
    bindTest(*inserter, QStringLiteral("c again"), QStringLiteral("2024-01-01 00:00:04"));
    inserter->add();
    bindTest(*inserter, QStringLiteral("e"), QStringLiteral("2024-01-01 00:00:06"));
    inserter->add();
    stored = inserter->store();
    transaction.commit();
    EXPECT_EQ(stored.added, 2);
    EXPECT_EQ(stored.duplicates, 1);
    ASSERT_EQ(stored.refused.size(), 1u);
    // The refused row is reported by its zero-based place in this batch, 1, together with the
    // engine's constraint text.
    EXPECT_EQ(stored.refused[0].first, 1);
    EXPECT_EQ(stored.refused[0].second,
              QStringLiteral("CHECK constraint failed: DateTime is not a date of the form YYYY-MM-DD HH:MM:SS"));
    // The refused and duplicate rows are absent, and the earlier row comes first by key.
    EXPECT_EQ(rows(), (QStringList{"old|2024-01-01 00:00:02|<null>|<null>", "a|2024-01-01 00:00:01|<null>|<null>",
                                   "b|2024-01-01 00:00:03|<null>|<null>", "c|2024-01-01 00:00:04|<null>|<null>",
                                   "d|2024-01-01 00:00:05|<null>|<null>", "e|2024-01-01 00:00:06|<null>|<null>"}));
}

TEST_P(RowInserterTest, StoredOneByOneOnAFile) {
    if (onServer())
        GTEST_SKIP() << "many rows a statement on a server: DuplicatesAreCountedAndRefusedRowsLeftOutAlone";
    // The capacity is ten, yet on a file the inserter is full after a single add.
    const auto inserter = db.inserter(QStringLiteral("Log"), columns, 10);
    const struct {
        const char* machine;
        const char* time;
        int added, duplicates, refused;
    } rowsInTurn[] = {
        {"a", "2024-01-01 00:00:01", 1, 0, 0},
        // The file's index of times is not unique: the importer's own check
        // keeps duplicates out, within the file's write lock.
        {"a again", "2024-01-01 00:00:01", 1, 0, 0},
        {"no date", "yesterday", 0, 0, 1},
    };
    TestDatabase::Transaction transaction(db);
    for (const auto& r : rowsInTurn) {
        bindTest(*inserter, QString::fromLatin1(r.machine), QString::fromLatin1(r.time));
        inserter->add();
        // Every add fills the inserter, so each store reports just that row and leaves nothing
        // waiting.
        EXPECT_TRUE(inserter->full());
        const StoredRows stored = inserter->store();
        EXPECT_EQ(stored.added, r.added) << r.machine;
        EXPECT_EQ(stored.duplicates, r.duplicates) << r.machine;
        EXPECT_EQ(int(stored.refused.size()), r.refused) << r.machine;
        EXPECT_EQ(inserter->waiting(), 0);
    }
}

TEST_P(RowInserterTest, AColumnTheTableDoesNotHaveIsRefusedBeforeAnySql) {
    try {
        // The second name is not a column of Log and holds SQL text; inserter must throw
        // DatabaseError naming the table instead of returning.
        db.inserter(QStringLiteral("Log"), {QStringLiteral("Machine"), QStringLiteral("Machine\"; DROP TABLE x; --")},
                    10);
        ADD_FAILURE() << "took an unknown column";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("The table 'Log' has no column"))) << e.text().toStdString();
    }
}
