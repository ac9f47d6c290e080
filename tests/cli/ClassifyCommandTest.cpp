/*
 * Runs `corvane classify` with eight particle counts and checks the exact lines it prints: the ISO
 * 4406 code, the AS4059 class for each size letter, and the overall class. The tests also check
 * refusals of bad counts and the help text. Each case starts its own process, so the cases share
 * no state. Refusals must exit 2, print nothing on standard output, and begin standard error with
 * "corvane: ".
 */
#include "CliRun.h"
#include "QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

using corvane::test::CommandRun;
using corvane::test::runCorvane;

namespace {

// Puts "classify" first and appends the counts as given. Any number of counts is allowed, so tests
// can pass too few or too many.
QStringList classify(std::initializer_list<const char*> counts) {
    QStringList args{QStringLiteral("classify")};
    for (const char* c : counts)
        args << QString::fromLatin1(c);
    return args;
}

} // namespace

TEST(ClassifyCommand, PrintsIsoCodeClassSetAndOverallClass) {
    const struct {
        QStringList args;
        const char* out;
    } cases[] = {
        {classify({"200000", "60000", "6000", "4898", "3000", "1696", "900", "512"}),
         "ISO 4406: 18/16/13\nAS4059: 8A/8B/7C/9D/10E/11F\nAS4059 class: 11\n"},
        {classify({"195", "76", "14", "3", "1", "1", "0", "0"}),
         "ISO 4406: 8/7/4\nAS4059: 000A/000B/000C/000D/00E/0F\nAS4059 class: 0\n"},
        // Above every table: ISO 25 and AS4059 "*"; counts beyond 32 bits are accepted.
        {classify(
             {"99999999999999999999", "16000001", "16000000", "39185", "0", "6785", "0", "1025"}),
         "ISO 4406: 25/25/24\nAS4059: *A/*B/*C/*D/*E/*F\nAS4059 class: *\n"},
    };
    // Standard output must match exactly, and standard error must be empty on success.
    for (const auto& c : cases) {
        const CommandRun r = runCorvane(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(c.out));
        EXPECT_EQ(r.err, QString());
    }
}

// A count must be a plain string of decimal digits, and there must be exactly eight. A sign, a
// decimal point, a letter, an exponent or an empty string is refused, with the offending text
// quoted in single quotes. An unknown option is refused by name.
TEST(ClassifyCommand, RejectsCountsThatAreNotWholeNonNegativeNumbers) {
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {classify({"1", "2", "3"}), "expected 8 counts"},
        {classify({}), "expected 8 counts"},
        {classify({"1", "2", "3", "4", "5", "6", "7", "8", "9"}), "expected 8 counts"},
        {classify({"1", "2", "3", "4", "5", "6", "7", "-8"}), "'-8' is not a count"},
        {classify({"1", "2", "3", "4", "5", "6", "7", "8.5"}), "'8.5' is not a count"},
        {classify({"1", "2", "3", "4", "x5", "6", "7", "8"}), "'x5' is not a count"},
        {classify({"1", "2", "3", "4", "5", "6", "7", "1e3"}), "'1e3' is not a count"},
        {classify({"1", "2", "3", "4", "5", "6", "7", ""}), "'' is not a count"},
        {classify({"--bogus", "1", "2", "3", "4", "5", "6", "7", "8"}), "bogus"},
    };
    for (const auto& c : cases) {
        const CommandRun r = runCorvane(c.args);
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("corvane: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    }
}

TEST(ClassifyCommand, HelpDescribesTheCounts) {
    const CommandRun r = runCorvane({QStringLiteral("classify"), QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    // The help must list the eight count labels in this order.
    EXPECT_TRUE(r.out.contains(QStringLiteral("C4 C6 C14 C21 C25 C38 C50 C70")))
        << r.out.toStdString();
}
