// The trend graph of the newest 200 tests of a large database drawn to a
// PNG file, as `corvane graph` and the trend pane draw it: the graph data
// read through the view's query, then the chart laid out and painted. The
// sqlite3 shell running the same query on the same file is the reference.
//
//   bench_trend_graph [--tests=N] [benchmark options]
//
// The database (N tests, default 1,000,000) is made once in the temporary
// folder and kept for later runs (shared with bench_test_list).

#include "ChartPainter.h"
#include "codes/ViewFormat.h"
#include "graphs/TrendGraphData.h"
#include "lang/TextTable.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/CKVTQuery.h"
#include "viewdoc/FieldDescription.h"
#include "viewdoc/FilterQueryBuilder.h"

#include "BenchDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using namespace corvane;

namespace {

int testCount = 1'000'000;
double bestMs = 1e30;

void BM_TrendGraphToPng(benchmark::State& state) {
    const QString path = bench::databasePath(testCount);
    TestDatabase db;
    db.open(path);
    TextTable texts;
    const std::vector<FieldDescription> fields = FieldDescription::ofQueryLog(db);
    // A new view: every test, newest first, the "Default" graph of the ISO format.
    CKVTQuery query;
    query.equalsTexts = query.fromTexts = query.toTexts = QStringList(static_cast<qsizetype>(fields.size()));
    query.sortField = QStringLiteral("DateTime");
    query.sortDirection = CKVTQuery::descending();
    const FilterQuery filter = FilterQueryBuilder(fields).build(query);
    CKVTGraph graph;
    QStringList columns;
    for (const QString& name : codes::view_code_fields(0)) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name) {
                graph.series.push_back(static_cast<std::int32_t>(i));
                columns << quoteIdentifier(name);
            }
        }
    }
    graph.seriesCount = static_cast<std::int32_t>(graph.series.size());
    const double reference = bench::sqliteShellMs(
        path, filter.select(columns.join(u','), true) + QStringLiteral(" LIMIT %1;").arg(TrendGraphData::maxRows));

    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("trend.png"));
    double total = 0;
    double readMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const GraphData data = TrendGraphData::read(db, fields, filter, graph, texts);
        readMs += t.nsecsElapsed() / 1e6;
        const QString problem = charts::ChartPainter::save(data, png, QSize(1000, 600));
        const double ms = t.nsecsElapsed() / 1e6;
        total += ms;
        bestMs = std::min(bestMs, ms);
        if (!problem.isEmpty() || data.categories.size() != TrendGraphData::maxRows)
            state.SkipWithError("the graph was not drawn");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms"] = total / n;
    state.counters["read_ms"] = readMs / n;
    state.counters["sqlite3_ms"] = reference;
    state.counters["ratio"] = reference > 0 ? total / n / reference : 0;
}
BENCHMARK(BM_TrendGraphToPng)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    // Drawn as the command draws it: without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--tests=", 8) == 0)
            testCount = std::atoi(argv[i] + 8);
    }
    bench::ensureDatabase(testCount);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("trend graph of %d tests to PNG over %d tests: best %.0f ms (goal: under 250 ms)\n",
                TrendGraphData::maxRows, testCount, bestMs);
    return 0;
}
