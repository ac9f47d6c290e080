// Import speed: an exchange file of 100,000 tests read, decoded and imported
// into a fresh test database, against the sqlite3 shell loading the same
// file into the same schema (".import" into a temporary scratch table, then
// one INSERT ... SELECT into Log, without any duplicate check), measured in
// the same run. Both databases are made from the template and use the
// write-ahead log with the engine's default synchronous setting. Prints
// tests/second of both, the ratio of the best times (import / shell) and
// the peak resident memory of the import (the decoded text included).
//
//   bench_import [benchmark options]

#include "BenchExchangeFile.h"
#include "PeakMemory.h"

#include "exchange/ExchangeText.h"
#include "exchange/RecordImporter.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

using corvane::bench::PeakMemory;

namespace {

constexpr int testCount = 100'000;

struct Fixture {
    QTemporaryDir dir;
    corvane::bench::ExchangeFile file{dir.filePath(QStringLiteral("bench.kv2")), testCount};
    const QString& exchangeFile = file.path;
    const QString& columns = file.columns; // the header's names, for the shell's INSERT
    int run = 0;

    // A new test database from the template, opened once so that it uses
    // the write-ahead log as every database the program opens.
    QString freshDatabase(const char* kind) {
        const QString path = dir.filePath(QStringLiteral("%1-%2.sqlite").arg(kind).arg(run++));
        corvane::createTestDatabase(path);
        corvane::TestDatabase db;
        db.open(path);
        return path;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Seconds of reading, decoding and importing the file into a fresh database;
// `peakMb` gets the peak resident memory of the import.
double importSeconds(Fixture& f, double& peakMb) {
    const QString path = f.freshDatabase("import");
    PeakMemory::reset();
    QElapsedTimer t;
    t.start();
    corvane::TestDatabase db;
    db.open(path);
    QFile file(f.exchangeFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the exchange file");
    // As `corvane import` does: the file's bytes go once they are decoded.
    const QString text = corvane::ExchangeText::decode(file.readAll());
    const auto r = corvane::RecordImporter(db).import_records(text, nullptr, 0);
    const double seconds = t.nsecsElapsed() / 1e9;
    peakMb = std::max(peakMb, PeakMemory::megabytes());
    if (r.added != testCount)
        throw std::runtime_error("not every test was added");
    return seconds;
}

// Seconds the sqlite3 shell takes to load the same file into Log.
double shellSeconds(Fixture& f, const QString& shell) {
    const QString path = f.freshDatabase("shell");
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(shell, {path, QStringLiteral(".import --csv --schema temp %1 scratch").arg(f.exchangeFile),
                    QStringLiteral("INSERT INTO Log (%1) SELECT %1 FROM temp.scratch").arg(f.columns)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0 || !p.readAllStandardError().isEmpty())
        throw std::runtime_error("the sqlite3 shell failed");
    return t.nsecsElapsed() / 1e9;
}

// The import and the shell take turns, so that a change of the machine's
// load during the run meets both alike; the best time of each counts.
void BM_ImportAgainstShell(benchmark::State& state) {
    Fixture& f = fixture();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    double bestImport = 1e30;
    double bestShell = 1e30;
    double peakMb = 0;
    for (auto _ : state) {
        const double reference = shellSeconds(f, shell);
        const double import = importSeconds(f, peakMb);
        state.SetIterationTime(import);
        bestShell = std::min(bestShell, reference);
        bestImport = std::min(bestImport, import);
    }
    state.counters["import_tests/s"] = testCount / bestImport;
    state.counters["shell_tests/s"] = testCount / bestShell;
    state.counters["ratio"] = bestImport / bestShell;
    state.counters["peak_MB"] = peakMb;
    std::printf("import_records: %.0f tests/s; sqlite3 shell (.import, INSERT ... SELECT into Log): "
                "%.0f tests/s; ratio (import time / shell time, best of each): %.2f; "
                "peak resident memory of the import: %.0f MB\n",
                testCount / bestImport, testCount / bestShell, bestImport / bestShell, peakMb);
}

BENCHMARK(BM_ImportAgainstShell)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
