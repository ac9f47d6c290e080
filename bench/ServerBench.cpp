// A test database on a PostgreSQL server against the same on an SQLite
// file, by the same program code in the same run:
//   - the import of 100,000 tests (an exchange file read, decoded and
//     imported into a fresh test database, as `corvane import` does);
//   - the list view of 1,000,000 tests: opening it (the ordered keys of
//     every test and the first screen), sorting it by two columns in turn,
//     and reading one screen of rows from the middle.
// The engines take turns, three runs each, and the best time of each counts;
// each line ends with the ratio (server time / file time).
//
//   bench_server --server postgresql://USER@HOST[:PORT]/DBNAME [--tests=N]
//
// The role needs the right to make databases: the import's databases are
// made beside DBNAME and dropped again; the list's database of N tests is
// made once (corvane_bench_N on the server, corvane-bench-N.sqlite in the
// temporary folder, the same sample tests in both) and kept for later runs.
// The password comes from ~/.pgpass or PGPASSWORD, as for the program.

#include "BenchDatabase.h"
#include "BenchExchangeFile.h"

#include "exchange/ExchangeText.h"
#include "exchange/RecordImporter.h"
#include "lang/TextTable.h"
#include "testdb/DatabaseLocation.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/SampleTests.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/DocumentRegistry.h"
#include "views/TestListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

using namespace corvane;

namespace {

constexpr int importCount = 100'000;
constexpr int screenRows = 40;
constexpr int runs = 3;

// Statements on the server's own database (making and dropping others).
void onServer(const DatabaseLocation& server, const QString& sql) {
    TestDatabase db;
    db.open(server.text());
    db.exec(sql);
}

QString serverDatabase(const DatabaseLocation& server, const QString& name) {
    return DatabaseLocation::server(server.user(), server.host(), server.port(), name).text();
}

// The best of `runs` times (ms) of `file` and of `server`, in turns.
void compare(const char* what, const std::function<double()>& file, const std::function<double()>& server) {
    double bestFile = 1e30;
    double bestServer = 1e30;
    for (int run = 0; run < runs; ++run) {
        bestFile = std::min(bestFile, file());
        bestServer = std::min(bestServer, server());
    }
    std::printf("%s: SQLite file %.0f ms; PostgreSQL server %.0f ms; ratio (server / file): %.2f\n", what,
                bestFile, bestServer, bestServer / bestFile);
    std::fflush(stdout);
}

double importMs(const QString& location, const QString& exchangeFile) {
    QElapsedTimer t;
    t.start();
    TestDatabase db;
    db.open(location);
    QFile file(exchangeFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the exchange file");
    const QString text = ExchangeText::decode(file.readAll());
    const ImportResult r = RecordImporter(db).import_records(text, nullptr, 0);
    const double ms = t.nsecsElapsed() / 1e6;
    if (r.added != importCount)
        throw std::runtime_error("not every test was added");
    return ms;
}

void benchImport(const DatabaseLocation& server) {
    QTemporaryDir dir;
    const bench::ExchangeFile exchange(dir.filePath(QStringLiteral("bench.kv2")), importCount);
    int run = 0;
    const auto file = [&] {
        const QString path = dir.filePath(QStringLiteral("import-%1.sqlite").arg(run++));
        createTestDatabase(path);
        return importMs(path, exchange.path);
    };
    const auto onTheServer = [&] {
        const QString name = QStringLiteral("corvane_bench_import_%1").arg(QCoreApplication::applicationPid());
        onServer(server, QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
        onServer(server, QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
        const QString url = serverDatabase(server, name);
        createTestDatabase(url);
        const double ms = importMs(url, exchange.path);
        // Not WITH (FORCE): DROP DATABASE ends an autovacuum worker on the
        // new tests by itself, which FORCE refuses to a role that is not a superuser.
        onServer(server, QStringLiteral("DROP DATABASE \"%1\"").arg(name));
        return ms;
    };
    compare("import of 100,000 tests", file, onTheServer);
}

// The list's database on the server, made once: under another name first,
// so that a run stopped half way leaves nothing a later run takes for whole.
QString ensureServerDatabase(const DatabaseLocation& server, int tests) {
    const QString name = QStringLiteral("corvane_bench_%1").arg(tests);
    TestDatabase probe;
    probe.open(server.text());
    if (probe.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name}).toInt() == 0) {
        std::fprintf(stderr, "making %s with %d tests on the server...\n", qPrintable(name), tests);
        const QString part = name + QStringLiteral("_part");
        onServer(server, QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(part));
        onServer(server, QStringLiteral("CREATE DATABASE \"%1\"").arg(part));
        createTestDatabase(serverDatabase(server, part));
        {
            TestDatabase db;
            db.open(serverDatabase(server, part));
            SampleTests::add(db, tests);
            db.exec(QStringLiteral("VACUUM ANALYZE \"Log\""));
        }
        onServer(server, QStringLiteral("ALTER DATABASE \"%1\" RENAME TO \"%2\"").arg(part, name));
    }
    return serverDatabase(server, name);
}

struct ListView {
    TestDatabase db;
    TextTable texts;
    DocumentRegistry registry;
    std::unique_ptr<CKVTDoc> doc;
    std::unique_ptr<TestListModel> model;

    explicit ListView(const QString& location) { db.open(location); }
    void open() {
        model.reset();
        doc = std::make_unique<CKVTDoc>(db, texts, registry);
        doc->OnNewDocument({QStringLiteral("ID")});
        model = std::make_unique<TestListModel>(*doc);
        model->setChosenFields({0, 4, 1, 2, 5, 6, 7, 8, 9, 10});
    }
    void readScreen(int first) const {
        for (int r = first; r < first + screenRows && r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c)
                model->cellText(r, c);
        }
    }
};

double ms(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

void benchList(const DatabaseLocation& server, int tests) {
    bench::ensureDatabase(tests);
    ListView file(bench::databasePath(tests));
    ListView onTheServer(ensureServerDatabase(server, tests));
    for (ListView* view : {&file, &onTheServer}) {
        view->open();
        if (view->model->rowCount() != tests)
            throw std::runtime_error("the list does not hold every test");
    }
    const auto open = [](ListView& v) { return ms([&v] { v.open(); v.readScreen(0); }); };
    compare("open the list", [&] { return open(file); }, [&] { return open(onTheServer); });
    const auto sort = [](ListView& v) {
        return ms([&v] {
            v.doc->sort_by_field(QStringLiteral("Machine"));
            v.readScreen(v.model->rowCount() / 2);
            v.doc->sort_by_field(QStringLiteral("TestNumber"));
            v.readScreen(v.model->rowCount() / 2);
        });
    };
    compare("sort by two columns, a screen from the middle after each", [&] { return sort(file); },
            [&] { return sort(onTheServer); });
    int offset = 0;
    const auto screen = [&offset](ListView& v) {
        // A screen further on each time, so that every read is a new page.
        return ms([&] { v.readScreen((v.model->rowCount() / 2 + (offset += 1000)) % v.model->rowCount()); });
    };
    compare("one screen from the middle", [&] { return screen(file); }, [&] { return screen(onTheServer); });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString url;
    int tests = 1'000'000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc)
            url = QString::fromLocal8Bit(argv[++i]);
        else if (std::strncmp(argv[i], "--tests=", 8) == 0)
            tests = std::atoi(argv[i] + 8);
    }
    if (url.isEmpty() || tests <= 0) {
        std::fprintf(stderr, "usage: bench_server --server postgresql://USER@HOST[:PORT]/DBNAME [--tests=N]\n");
        return 2;
    }
    try {
        const DatabaseLocation server = DatabaseLocation::parse(url);
        if (!server.isServer())
            throw DatabaseError(QStringLiteral("--server takes a postgresql:// URL"));
        benchImport(server);
        benchList(server, tests);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_server: %s\n", e.what());
        return 1;
    }
    return 0;
}
