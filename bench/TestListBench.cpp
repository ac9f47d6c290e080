// The test list over a large database: opening a view (the ordered keys of
// every test), sorting it by two columns in turn, reading one screen of
// rows from the middle, dropping down a filter box of each kind (text,
// number, date, a class the view computes) and reading what the first
// page of a print needs (the longest value of each column and the first
// rows), each against the sqlite3 shell running the same query on the same
// file in the same run.
//
//   bench_test_list [--tests=N] [benchmark options]
//
// The database (N tests, default 1,000,000) is made once in the temporary
// folder and kept for later runs. Prints the peak resident memory of the
// views at the end (the making of the database not counted).

#include "lang/TextTable.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/DocumentRegistry.h"
#include "views/TestListModel.h"

#include "BenchDatabase.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

using namespace corvane;

namespace {

int testCount = 1'000'000;
constexpr int screenRows = 40;

QString databasePath() { return bench::databasePath(testCount); }

double sqliteShellMs(const QString& sql) { return bench::sqliteShellMs(databasePath(), sql); }

void report(benchmark::State& state, double totalMs, double referenceMs) {
    const double perIteration = totalMs / static_cast<double>(state.iterations());
    state.counters["ms"] = perIteration;
    state.counters["sqlite3_ms"] = referenceMs;
    state.counters["ratio"] = referenceMs > 0 ? perIteration / referenceMs : 0;
}

struct Fixture {
    TestDatabase db;
    TextTable texts;
    DocumentRegistry registry;
    Fixture() { db.open(databasePath()); }
};

// The middle screen's rows of the query, as the shell would read them.
QString middleScreenSql(const QString& orderBy) {
    return QStringLiteral("SELECT * FROM qryLog WHERE ID IN (SELECT ID FROM qryLog ORDER BY %1 "
                          "LIMIT %2 OFFSET %3);")
        .arg(orderBy)
        .arg(screenRows)
        .arg(testCount / 2);
}

void readScreen(const TestListModel& model) {
    const int middle = model.rowCount() / 2;
    for (int r = middle; r < middle + screenRows && r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            benchmark::DoNotOptimize(model.cellText(r, c));
    }
}

void BM_OpenView(benchmark::State& state) {
    Fixture f;
    const double reference = sqliteShellMs(QStringLiteral("SELECT ID FROM qryLog ORDER BY DateTime DESC;") +
                                           middleScreenSql(QStringLiteral("DateTime DESC")));
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        CKVTDoc doc(f.db, f.texts, f.registry);
        doc.OnNewDocument({QStringLiteral("ID")});
        TestListModel model(doc);
        model.setChosenFields({0, 4, 1, 2, 5, 6, 7, 8, 9, 10});
        readScreen(model);
        total += t.nsecsElapsed() / 1e6;
    }
    report(state, total, reference);
}

void BM_SortTwoColumns(benchmark::State& state) {
    Fixture f;
    CKVTDoc doc(f.db, f.texts, f.registry);
    doc.OnNewDocument({QStringLiteral("ID")});
    TestListModel model(doc);
    model.setChosenFields({0, 4, 1, 2, 5, 6, 7, 8, 9, 10});
    const double reference =
        sqliteShellMs(QStringLiteral("SELECT ID FROM qryLog ORDER BY Machine;") +
                      middleScreenSql(QStringLiteral("Machine")) +
                      QStringLiteral("SELECT ID FROM qryLog ORDER BY TestNumber;") +
                      middleScreenSql(QStringLiteral("TestNumber")));
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        doc.sort_by_field(QStringLiteral("Machine"));
        readScreen(model);
        doc.sort_by_field(QStringLiteral("TestNumber"));
        readScreen(model);
        total += t.nsecsElapsed() / 1e6;
    }
    report(state, total, reference);
}

void BM_ScrollScreen(benchmark::State& state) {
    Fixture f;
    CKVTDoc doc(f.db, f.texts, f.registry);
    doc.OnNewDocument({QStringLiteral("ID")});
    TestListModel model(doc);
    model.setChosenFields({0, 4, 1, 2, 5, 6, 7, 8, 9, 10});
    const double reference = sqliteShellMs(middleScreenSql(QStringLiteral("DateTime DESC")));
    double total = 0;
    int offset = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // A screen further on each time, so every read is a new page.
        for (int r = 0; r < screenRows; ++r)
            benchmark::DoNotOptimize(model.cellText((testCount / 2 + offset + r) % model.rowCount(), 1));
        offset += 1000;
        total += t.nsecsElapsed() / 1e6;
    }
    report(state, total, reference);
}

// Dropping down a filter box: the distinct values of the newest tests.
void BM_FilterList(benchmark::State& state, const char* field, const char* table) {
    Fixture f;
    CKVTDoc doc(f.db, f.texts, f.registry);
    doc.OnNewDocument({QStringLiteral("ID")});
    const int position = doc.fieldPosition(QLatin1String(field));
    const double reference = sqliteShellMs(
        QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1;").arg(QLatin1String(field),
                                                                                          QLatin1String(table)));
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(doc.filter_list_values(position));
        total += t.nsecsElapsed() / 1e6;
    }
    report(state, total, reference);
}

// The first page of a print: the longest value of each column (the widths)
// and the first 50 rows.
void BM_PrintFirstPage(benchmark::State& state) {
    Fixture f;
    CKVTDoc doc(f.db, f.texts, f.registry);
    doc.OnNewDocument({QStringLiteral("ID")});
    TestListModel model(doc);
    const QList<int> fields{0, 4, 1, 2, 5, 6, 7, 8, 9, 10};
    model.setChosenFields(fields);
    QString shellSql;
    for (const int position : fields) {
        const QString name = doc.fields()[static_cast<std::size_t>(position)].name;
        shellSql += QStringLiteral("SELECT %1 FROM qryLog ORDER BY length(%1) DESC LIMIT 3;").arg(name);
    }
    shellSql += QStringLiteral("SELECT * FROM qryLog ORDER BY DateTime DESC LIMIT 50;");
    const double reference = sqliteShellMs(shellSql);
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int c = 0; c < model.columnCount(); ++c) {
            benchmark::DoNotOptimize(doc.widest_cell_texts(model.columnPositions()[c], 3));
            for (int r = 0; r < 50; ++r)
                benchmark::DoNotOptimize(model.cellText(r, c));
        }
        total += t.nsecsElapsed() / 1e6;
    }
    report(state, total, reference);
}

BENCHMARK_CAPTURE(BM_FilterList, text, "Machine", "Log")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FilterList, number, "TestNumber", "Log")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FilterList, date, "DateTime", "Log")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FilterList, view_class, "NAS_Class", "qryLog")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortTwoColumns)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--tests=", 8) == 0)
            testCount = std::atoi(argv[i] + 8);
    }
    bench::ensureDatabase(testCount);
    bench::PeakMemory::reset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("test list over %d tests: peak resident memory %.0f MB\n", testCount,
                bench::PeakMemory::megabytes());
    return 0;
}
