// What the "Data Transfer" window and `corvane upload` do around the legacy
// upload worker, against a simulated instrument on a pty: the import's
// reports come in their place among the status lines, and the instrument is
// told to erase its log only when the import stored every line.

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "exchange/RecordImporter.h"
#include "sim/LegacyLogText.h"
#include "sim/LegacyUploadInstrument.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "text/Str.h"
#include "transfer/LegacyUpload.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The log of two tests with one more line added at its end.
QByteArray logWith(const std::function<QString(QString)>& extraFromLastLine) {
    const QString text = QString::fromLatin1(sim::legacyLogText(2, 3));
    const QStringList rows = text.split(u'\n', Qt::SkipEmptyParts);
    return (text + extraFromLastLine(rows.last()) + u'\n').toLatin1();
}

TEST(LegacyUpload, ImportReportsComeInOrderAndOnlyAWholeImportErases) {
    const struct {
        const char* name;
        std::function<QString(QString)> extra;
        int stored;
        char answer;
        QString next; // part of the line after "Transfer Complete. ..."
    } cases[] = {
        // A test without a valid time is stored with a report: the import is whole.
        {"invalid time", [](QString line) {
             return line.replace(QRegularExpression(QStringLiteral("\"\\d+-\\d+-\\d+ [^\"]*\"")),
                                 QStringLiteral("\"not a time\""));
         }, 3, 'Y', QStringLiteral("not a time")},
        // A line of the wrong shape is left out: the log stays on the instrument.
        {"malformed line", [](const QString&) { return QStringLiteral("2001,9,1"); }, 2, 'N',
         builtinText(Str::LogKeptImportIncomplete)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const QString path = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(path);
        TestDatabase db;
        db.open(path);
        sim::LegacyUploadInstrument instrument(logWith(c.extra), env.path(QStringLiteral("upload")).toStdString(),
                                               {});
        instrument.start();

        RecordImporter importer(db);
        LegacyUpload upload(importer);
        LegacyTransfer::Options options;
        options.device = QString::fromStdString(instrument.link());
        options.eraseAfterTransfer = true;
        ASSERT_TRUE(upload.start(options));
        EXPECT_FALSE(upload.start(options)); // one at a time
        QStringList lines;
        bool ended = false;
        for (const auto end = std::chrono::steady_clock::now() + 30s;
             !ended && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(10ms)) {
            LegacyUpload::Step step = upload.poll();
            EXPECT_FALSE(step.importError);
            lines += step.lines;
            ended = step.ended;
        }
        ASSERT_TRUE(ended);
        EXPECT_FALSE(upload.running());
        EXPECT_FALSE(upload.failed());
        ASSERT_TRUE(upload.imported());
        EXPECT_EQ(upload.imported()->complete(), c.answer == 'Y');
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), c.stored);
        EXPECT_EQ(instrument.answer(), c.answer);

        // Status lines, then what the import said, then the answer's outcome.
        const qsizetype adding = lines.indexOf(builtinText(Str::TransferCompleteAdding));
        ASSERT_GE(adding, 0) << lines.join(u'|').toStdString();
        ASSERT_LT(adding + 1, lines.size());
        EXPECT_TRUE(lines[adding + 1].contains(c.next)) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.last(), c.answer == 'Y' ? builtinText(Str::RemoteDataLogErased)
                                                : QStringLiteral("Corvane II data log retained"));
    }
}

} // namespace
} // namespace corvane
