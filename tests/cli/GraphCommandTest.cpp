/*
 * Checks `corvane graph` against a database of 300 sample tests made in SetUp. The tests cover the
 * file format chosen by the -o extension, the count of tests drawn, selection by --where values,
 * and refusals. run() puts --database, the fixture's file and "graph" before each test's own
 * arguments. Every test gets a fresh environment and database from the fixture.
 */
#include "CliRun.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sys/stat.h>

using corvane::test::runCorvane;

class GraphCommand : public ::testing::Test {
protected:
    corvane::test::TestEnvironment env;
    // Must stay declared after env, because members initialise in declaration order and this one
    // calls env.path.
    QString db = env.path(QStringLiteral("db5.sqlite"));

    void SetUp() override { ASSERT_EQ(runCorvane({"db", "init", db, "--sample", "300"}).exitCode, 0); }
    corvane::test::CommandRun run(QStringList args) {
        args.prepend(QStringLiteral("graph"));
        args.prepend(db);
        args.prepend(QStringLiteral("--database"));
        return runCorvane(args);
    }
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// By default only the newest 200 of the 300 tests are drawn. In a PNG, the 8-byte signature and
// the IHDR chunk's 4-byte length and 4-byte type come first, so the width sits at byte 16 and the
// height at byte 20. The image must be 1000 by 600.
TEST_F(GraphCommand, DrawsTheNewestTwoHundredTestsInEachFormat) {
    const QString png = env.path(QStringLiteral("trend.png"));
    auto r = run({"-o", png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("200 tests drawn to %1\n").arg(png));
    const QByteArray image = contents(png);
    ASSERT_TRUE(image.startsWith("\x89PNG\r\n\x1a\n"));
    // The IHDR chunk: width and height.
    EXPECT_EQ(qFromBigEndian<quint32>(image.constData() + 16), 1000u);
    EXPECT_EQ(qFromBigEndian<quint32>(image.constData() + 20), 600u);

    const QString svg = env.path(QStringLiteral("trend.svg"));
    r = run({"--standard", "ISO Counts", "-o", svg});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray drawing = contents(svg);
    EXPECT_TRUE(drawing.contains("<svg"));
    // The series are titled with the fields' translated names; the axis is logarithmic.
    EXPECT_TRUE(drawing.contains("Count &gt;70 \xc2\xb5m(c) per 100 ml")) << drawing.left(300).toStdString();
    // Either tick label is accepted; which one is drawn depends on the axis range.
    EXPECT_TRUE(drawing.contains(">1e+06<") || drawing.contains(">100000<"));

    const QString pdf = env.path(QStringLiteral("trend.pdf"));
    r = run({"--x", "DateTime", "--y", "ISO4", "--y", "ISO14", "--bar", "--3d", "-o", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(contents(pdf).startsWith("%PDF"));
}

// Two --where conditions must both hold: IDs 11 to 30 inclusive give 20 tests. The quoted text is
// compared as a literal machine name, so it matches no test, drawing 0 with exit 0.
TEST_F(GraphCommand, ConditionsAreValuesNeverSql) {
    const QString png = env.path(QStringLiteral("some.png"));
    auto r = run({"--where", "ID<=30", "--where", "ID>=11", "-o", png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("20 tests drawn"))) << r.out.toStdString();
    r = run({"--where", "Machine=x' OR '1'='1", "-o", png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("0 tests drawn"))) << r.out.toStdString();
}

TEST_F(GraphCommand, RefusesWhatItCannotDo) {
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    const QString png = env.path(QStringLiteral("x.png"));
    const QString missingFolder = env.path(QStringLiteral("no/such/folder/x.png"));
    const QString readOnly = env.path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_EQ(chmod(readOnly.toLocal8Bit().constData(), 0555), 0);
    // Root bypasses file modes, so the read-only folder case is added only when the tests run as
    // another user.
    const bool rootIgnoresModes = geteuid() == 0;
    std::vector<Case> cases = {
        {{"-o", missingFolder}, 1, missingFolder},
        {{"-o", env.path(QStringLiteral("x.bmp"))}, 2, QStringLiteral(".png, .svg or .pdf")},
        {{}, 2, QStringLiteral("-o FILE")},
        {{"--x", "Nonsense", "--y", "ISO4", "-o", png}, 2, QStringLiteral("'Nonsense' is not a field")},
        {{"--standard", "3", "--y", "ISO4", "-o", png}, 2, QStringLiteral("exclude each other")},
        {{"--standard", "12", "-o", png}, 2, QStringLiteral("unknown standard graph")},
        {{"--where", "Nonsense=1", "-o", png}, 2, QStringLiteral("'Nonsense=1'")},
    };
    if (!rootIgnoresModes)
        cases.push_back({{"-o", readOnly + QStringLiteral("/x.png")}, 1, readOnly});
    // No refused case may print on standard output. Afterwards, neither x.png nor the file in the
    // missing folder may exist.
    for (const Case& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(png));
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}
