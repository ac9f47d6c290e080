/*
 * Runs RowSet on both engines against a new database holding three Log rows with keys 1 to 3. One
 * test reads through a view and has its edits written to the Log table by key. Another works over
 * a whole table with add, cancel, store, delete and requery. A third checks that a store the
 * database rejects leaves the set usable after cancel and requery.
 */
#include "EngineTest.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/RowSet.h"

#include <gtest/gtest.h>

using namespace corvane;

class RowSetTest : public test::EngineTest {
protected:
    TestDatabase db;
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db.open(newDatabase());
        // Keys 1 to 3 follow insertion order, which the finds and the next key of 4 below rely on.
        for (int i = 1; i <= 3; ++i)
            db.insert(QStringLiteral("Log"),
                      {{QStringLiteral("Machine"), QStringLiteral("M%1").arg(i)},
                       {QStringLiteral("DateTime"), QStringLiteral("2026-01-0%1 10:00:00").arg(i)}});
    }
};
CORVANE_ON_BOTH_ENGINES(RowSetTest);

TEST_P(RowSetTest, ViewRowsAreEditedInTheTableByKey) {
    // The view's rows are read, and the last argument names the table where edits are stored.
    RowSet set(db, QStringLiteral("SELECT * FROM \"qryLog\" ORDER BY \"DateTime\" DESC"), {},
               QStringLiteral("Log"));
    ASSERT_EQ(set.rowCount(), 3);
    ASSERT_TRUE(set.find(QStringLiteral("ID"), 2));
    set.edit();
    set.setValue(QStringLiteral("TestRef"), QStringLiteral("edited"));
    // store returns the key of the edited row, and the new value shows both in the set and in Log.
    EXPECT_EQ(set.store(), 2);
    EXPECT_EQ(set.value(QStringLiteral("TestRef")).toString(), QStringLiteral("edited"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\" WHERE \"TestRef\" = 'edited'")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"TestRef\" FROM \"Log\" WHERE \"ID\" = 2")).toString(),
              QStringLiteral("edited"));
}

TEST_P(RowSetTest, NullsAddCancelAndDelete) {
    RowSet set = RowSet::fromTable(db, QStringLiteral("Log"));
    ASSERT_TRUE(set.moveFirst());
    EXPECT_TRUE(set.value(QStringLiteral("TestRef")).isNull());

    set.addNew();
    set.setValue(QStringLiteral("Machine"), QStringLiteral("discarded"));
    // Cancel drops the new row, so Log still has three rows.
    set.cancel();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(), 3);

    set.addNew();
    set.setValue(QStringLiteral("Machine"), QStringLiteral("M4"));
    const qint64 key = set.store();
    EXPECT_EQ(key, 4);
    EXPECT_EQ(set.value(QStringLiteral("Machine")).toString(), QStringLiteral("M4"));

    ASSERT_TRUE(set.find(QStringLiteral("ID"), 1));
    set.deleteCurrent();
    EXPECT_EQ(set.rowCount(), 3);
    set.requery();
    // After requery the deleted key is gone, and the failed find leaves the set at its end.
    EXPECT_FALSE(set.find(QStringLiteral("ID"), 1));
    EXPECT_TRUE(set.atEnd());
}

TEST_P(RowSetTest, AFailedStoreKeepsTheSetUsable) {
    RowSet set = RowSet::fromTable(db, QStringLiteral("Log"));
    ASSERT_TRUE(set.moveFirst());
    set.edit();
    // The store of 300 characters into TestRef is rejected and throws.
    set.setValue(QStringLiteral("TestRef"), QString(300, u'r'));
    EXPECT_THROW(set.store(), DatabaseError);
    set.cancel();
    set.requery();
    EXPECT_EQ(set.rowCount(), 3);
    // After cancel the set is no longer editing, so setValue without edit or addNew throws.
    EXPECT_THROW(set.setValue(QStringLiteral("TestRef"), QStringLiteral("x")), DatabaseError);
}
