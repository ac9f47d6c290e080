#include "CliRun.h"
#include "PdfPages.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

using corvane::test::runCorvane;

class ReportCommand : public ::testing::Test {
protected:
    corvane::test::TestEnvironment env;
    QString db = env.path(QStringLiteral("db5.sqlite"));

    void SetUp() override {
        ASSERT_EQ(runCorvane({"db", "init", db, "--sample", "3"}).exitCode, 0);
        // The laboratory's data of test 2, as the report sheets store them.
        const QString connection = QStringLiteral("report-test");
        {
            QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            sql.setDatabaseName(db);
            ASSERT_TRUE(sql.open());
            QSqlQuery q(sql);
            ASSERT_TRUE(q.exec(QStringLiteral(
                "UPDATE Log SET Customer = 'Hydraulik Werke Nord', Fluid = 'HLP 46', SampleMethodID = 3, "
                "CountingNotes = 'Haze after the return filter', ContaminationSilica = 35, ReferenceID = 4 "
                "WHERE ID = 2")));
        }
        QSqlDatabase::removeDatabase(connection);
    }
    corvane::test::CommandRun run(QStringList args) {
        args.prepend(QStringLiteral("report"));
        args.prepend(db);
        args.prepend(QStringLiteral("--database"));
        return runCorvane(args);
    }
};

TEST_F(ReportCommand, PrintsTheThreePagesOfTheTest) {
    const QString pdf = env.path(QStringLiteral("report.pdf"));
    const auto r = run({"--id", "2", "-o", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList text = corvane::test::pdfPageTexts(pdf);
    ASSERT_EQ(text.size(), 3) << text.join(u'|').toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(text[i].contains(QStringLiteral("Laboratory Test Report"))) << i;
        EXPECT_TRUE(text[i].contains(QStringLiteral("Page %1 of 3").arg(i + 1))) << i;
        EXPECT_TRUE(text[i].contains(QStringLiteral("Analysis Number"))) << i;
        // The decoration of paper.
        EXPECT_TRUE(text[i].contains(QStringLiteral("SOFTWARE"))) << i;
    }
    EXPECT_TRUE(text[0].contains(QStringLiteral("Hydraulik Werke Nord")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("HLP 46")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("Sample Method:")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("Type of Contamination")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("Haze after the return filter")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("35")));
    EXPECT_TRUE(text[2].contains(QStringLiteral("Reference System")));
    EXPECT_TRUE(text[2].contains(QStringLiteral("ISO 4406 17/15/12")));
    EXPECT_TRUE(text[2].contains(QStringLiteral("Upper Limit")));
    EXPECT_TRUE(text[2].contains(QStringLiteral("Signature")));
}

TEST_F(ReportCommand, RefusesUnknownTestsAndUnwritablePathsWritingNothing) {
    const QString pdf = env.path(QStringLiteral("none.pdf"));
    auto r = run({"--id", "99", "-o", pdf});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no test with ID 99"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // A folder that cannot exist: its parent is a file.
    const QString file = env.path(QStringLiteral("plain.txt"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    r = run({"--id", "1", "-o", file + QStringLiteral("/report.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write"))) << r.err.toStdString();

    struct Case {
        QStringList args;
        const char* message;
    };
    const Case usage[] = {{{"-o", pdf}, "--id N"}, {{"--id", "x", "-o", pdf}, "--id N"},
                          {{"--id", "1"}, "FILE.pdf"}, {{"--id", "1", "-o", env.path("r.png")}, "FILE.pdf"}};
    for (const Case& c : usage) {
        r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
}
