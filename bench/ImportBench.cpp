// Import speed: an exchange file of 100,000 tests into a fresh test database,
// against the sqlite3 shell importing the same file into a plain table
// (".mode csv", ".import"), measured in the same run. Prints tests/second of
// both and the ratio (import time / shell time).

#include "exchange/ExchangeText.h"
#include "exchange/RecordImporter.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int testCount = 100'000;

struct Fixture {
    QTemporaryDir dir;
    QString exchangeFile = dir.filePath(QStringLiteral("bench.kv2"));
    int run = 0;

    Fixture() {
        const char* sizes[] = {"4", "6", "14", "21", "25", "38", "50", "68"};
        QByteArray text = "\"Machine\",\"TestNumber\",\"Type\",\"DateTime\",\"TestRef\",\"ISO_Code\","
                          "\"ISO4\",\"ISO6\",\"ISO14\",\"Volume\"";
        for (const char* stage : {"TotalCount", "Stage1Count", "Stage2Count", "Stage3Count"}) {
            for (const char* size : sizes)
                text += QByteArray(",\"") + stage + size + '"';
        }
        text += ",\"RH\",\"Temperature\"\n";
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < testCount; ++i) {
            text += QByteArray::number(1000 + i % 7) + ',' + QByteArray::number(i) + ",3,\"" +
                    start.addSecs(i * 37).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() +
                    "\",\"Line " + QByteArray::number(i % 13) + "\",\"18/16/13\",18,16,13,10";
            for (int c = 0; c < 32; ++c)
                text += ',' + QByteArray::number((i * 31 + c * 977) % 250000);
            text += ',' + QByteArray::number(35.5 + i % 10, 'f', 6) + ',' +
                    QByteArray::number(40.25, 'f', 6) + '\n';
        }
        QFile f(exchangeFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            throw std::runtime_error("cannot write the exchange file");
    }
    QString freshPath(const char* kind) { return dir.filePath(QStringLiteral("%1-%2.sqlite").arg(kind).arg(run++)); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double importSeconds = 0;
double shellSeconds = 0;

void BM_ImportRecords(benchmark::State& state) {
    Fixture& f = fixture();
    QFile file(f.exchangeFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the exchange file");
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = f.freshPath("import");
        corvane::createTestDatabase(path);
        corvane::TestDatabase db;
        db.open(path);
        state.ResumeTiming();
        const QDateTime t0 = QDateTime::currentDateTimeUtc();
        const auto r = corvane::RecordImporter(db).import_records(corvane::ExchangeText::decode(bytes),
                                                                  nullptr, 0);
        importSeconds = t0.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
        if (r.added != testCount)
            state.SkipWithError("not every test was added");
    }
    state.counters["tests/s"] = benchmark::Counter(testCount, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Sqlite3ShellImport(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = f.freshPath("shell");
        state.ResumeTiming();
        const QDateTime t0 = QDateTime::currentDateTimeUtc();
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"),
                    {path, QStringLiteral(".mode csv"), QStringLiteral(".import %1 Log").arg(f.exchangeFile)});
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            state.SkipWithError("the sqlite3 shell failed");
        shellSeconds = t0.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
    }
    state.counters["tests/s"] = benchmark::Counter(testCount, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ImportRecords)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Sqlite3ShellImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (importSeconds > 0 && shellSeconds > 0) {
        std::printf("import_records: %.0f tests/s; sqlite3 shell .import: %.0f tests/s; "
                    "ratio (import time / shell time): %.2f\n",
                    testCount / importSeconds, testCount / shellSeconds, importSeconds / shellSeconds);
    }
    return 0;
}
