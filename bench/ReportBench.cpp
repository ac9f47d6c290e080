// The three-page laboratory report of one test printed to a PDF file, as
// `corvane report` prints it: the test read by its ID, the three pages laid
// out from the printed report forms, page 3 with the size distribution and
// the band of the test's reference system, the page decoration, the PDF
// written at 300 dots per inch. The reference is the same report of the
// same test in a database that holds that test alone, printed in the same
// run: the ratio shows what the 1,000,000 other tests cost (nothing, while
// every lookup goes by a key).
//
//   bench_report [--tests=N] [benchmark options]
//
// The large database (N tests, default 1,000,000) is made once in the
// temporary folder and kept for later runs (shared with bench_test_list).
// Its newest test is given the laboratory's data and a reference system
// (columns the other benches never read).

#include "lang/LanguageFile.h"
#include "lang/TextTable.h"
#include "reports/ReportPrinter.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "views/TestRecordEditor.h"

#include "BenchDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace corvane;

namespace {

int testCount = 1'000'000;

// What a laboratory types into the report sheets of the reported test.
const ColumnValues laboratoryData{
    {QStringLiteral("Customer"), QStringLiteral("Hydraulik Werke Nord GmbH")},
    {QStringLiteral("Fluid"), QStringLiteral("Mineral oil HLP 46")},
    {QStringLiteral("TankVolume"), 850},
    {QStringLiteral("Viscosity"), 46},
    {QStringLiteral("WorkingHours"), 12000},
    {QStringLiteral("Contamination"), QStringLiteral("ISO 17/15/12")},
    {QStringLiteral("SampleMethodID"), 3},
    {QStringLiteral("SampleDate"), QStringLiteral("2026-06-29 00:00:00")},
    {QStringLiteral("AnalysisRequestedCounting"), 1},
    {QStringLiteral("AnalysisRequestedWater"), 1},
    {QStringLiteral("ResultWater"), 120.5},
    {QStringLiteral("ResultFilterability"), 0.91},
    {QStringLiteral("ContaminationSilica"), 35},
    {QStringLiteral("ReferenceID"), 4},
    {QStringLiteral("CountingNotes"), QStringLiteral("Sample taken at the return line after the filter.")},
};

// The printed report of test `id` of `db` into `pdfPath`, as the command prints it.
bool printReport(TestDatabase& db, qint64 id, const TextTable& texts, const QString& pdfPath) {
    TestRecordEditor editor(db);
    if (!editor.load(id))
        return false;
    QFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter pdf(&file);
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                  QPageLayout::Millimeter));
    return gui::ReportPrinter(db, texts).print(pdf, editor, true);
}

struct Fixture {
    QTemporaryDir folder;
    TestDatabase large;
    TestDatabase alone;
    qint64 id = -1;
    TextTable texts;

    Fixture() {
        LanguageFile::load(texts);
        large.open(bench::databasePath(testCount));
        id = large.scalar(QStringLiteral("SELECT MAX(\"ID\") FROM \"Log\"")).toLongLong();
        large.update(QStringLiteral("Log"), id, laboratoryData);
        // The same test, alone in a database of its own.
        const QString alonePath = folder.filePath(QStringLiteral("alone.sqlite"));
        createTestDatabase(alonePath);
        alone.open(alonePath);
        alone.exec(QStringLiteral("ATTACH DATABASE ? AS \"large\""), {bench::databasePath(testCount)});
        alone.exec(QStringLiteral("INSERT INTO \"Log\" SELECT * FROM \"large\".\"Log\" WHERE \"ID\" = ?"), {id});
        alone.exec(QStringLiteral("DETACH DATABASE \"large\""));
    }
};

// The large database and the single test take turns, each first every
// other time, so that a change of the machine's load meets both alike; the
// best time of each counts.
void BM_ReportToPdf(benchmark::State& state) {
    Fixture f;
    const QString pdf = f.folder.filePath(QStringLiteral("report.pdf"));
    double bestLarge = 1e30;
    double bestAlone = 1e30;
    double total = 0;
    bool largeFirst = false;
    const auto printed = [&](TestDatabase& db, double& best) {
        QElapsedTimer t;
        t.start();
        const bool ok = printReport(db, f.id, f.texts, pdf) && QFile(pdf).size() > 10'000;
        const double ms = t.nsecsElapsed() / 1e6;
        best = std::min(best, ms);
        return ok ? ms : -1;
    };
    for (auto _ : state) {
        double ms = 0;
        if (largeFirst) {
            ms = printed(f.large, bestLarge);
            printed(f.alone, bestAlone);
        } else {
            printed(f.alone, bestAlone);
            ms = printed(f.large, bestLarge);
        }
        largeFirst = !largeFirst;
        if (ms < 0) {
            state.SkipWithError("the report was not printed");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        total += ms;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms"] = total / n;
    state.counters["alone_ms"] = bestAlone;
    state.counters["ratio"] = bestLarge / bestAlone;
    std::printf("three-page report to PDF over %d tests: best %.0f ms, mean %.0f ms (goal: under 250 ms); "
                "the same test alone in its database: best %.0f ms; ratio (best of each): %.2f\n",
                testCount, bestLarge, total / n, bestAlone, bestLarge / bestAlone);
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    // Printed as the command prints it: without a display.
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
    return 0;
}
