/*
 * runCorvane starts a fresh process for each call and writes the input only when it is non-empty.
 * It always closes standard input, so the command sees end of input. It then waits up to a minute.
 * A hang or crash becomes a failed expectation, and the outputs are still returned.
 */
#pragma once
// Runs the built `corvane` command as a user or a script would.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

namespace corvane::test {

struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline CommandRun runCorvane(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(CORVANE_CLI), args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60'000)) << "corvane did not finish";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace corvane::test
