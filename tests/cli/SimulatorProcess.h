#pragma once
// `corvane simulate` running as its own process for the length of a test,
// listening on a free loopback port or serving a pty.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace corvane::test {

class SimulatorProcess {
public:
    // Starts the simulator with `args` (e.g. --family kvt3 --tcp 127.0.0.1:0).
    explicit SimulatorProcess(const QStringList& args) {
        process_.start(QStringLiteral(CORVANE_CLI), QStringList{"simulate"} + args);
        if (!process_.waitForStarted(10'000))
            ADD_FAILURE() << "simulator did not start";
        // The simulator says where it listens (or which pty it serves) on its first line.
        while (!process_.canReadLine() && process_.waitForReadyRead(10'000)) {
        }
        firstLine_ = QString::fromUtf8(process_.readLine()).trimmed();
        const auto m = QRegularExpression(QStringLiteral(":(\\d+)$")).match(firstLine_);
        if (m.hasMatch())
            port_ = m.captured(1).toInt();
    }
    ~SimulatorProcess() {
        process_.terminate();
        if (!process_.waitForFinished(5'000))
            process_.kill();
    }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    int port() const { return port_; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    const QString& firstLine() const { return firstLine_; }

private:
    QProcess process_;
    QString firstLine_;
    int port_ = 0;
};

} // namespace corvane::test
