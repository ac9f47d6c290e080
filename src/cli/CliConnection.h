#pragma once
// The connection options shared by the subcommands that talk to an
// instrument: --tcp HOST[:PORT] [--rtu] or --serial DEVICE [--kvt3-interface].

#include "CommandContext.h"

#include "comms/Crmb.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <memory>

namespace corvane::cli {

class ConnectionOptions {
public:
    void addTo(QCommandLineParser& parser) const;

    // Opens a Modbus master with `timing` on the chosen line. When the options
    // are wrong or the line cannot be opened it prints why, sets `exitCode`
    // and returns nullptr.
    std::shared_ptr<Crmb> open(CommandContext& ctx, const QCommandLineParser& parser,
                               const QString& command, int& exitCode,
                               const Crmb::Timing& timing = machineTiming()) const;

    // The master's timing with this machine's settings applied.
    static Crmb::Timing machineTiming();

private:
    QCommandLineOption tcp_{QStringLiteral("tcp"),
                            QStringLiteral("Connect to HOST[:PORT] (Modbus TCP, port 502)."),
                            QStringLiteral("HOST[:PORT]")};
    QCommandLineOption rtu_{QStringLiteral("rtu"),
                            QStringLiteral("RTU frames over TCP (port 10001) instead of Modbus TCP.")};
    QCommandLineOption serial_{QStringLiteral("serial"), QStringLiteral("Serial device to open."),
                               QStringLiteral("DEVICE")};
    QCommandLineOption kvt3_{QStringLiteral("kvt3-interface"),
                             QStringLiteral("The serial device is a KVT3's own USB interface "
                                            "(460800 baud, no parity).")};
};

} // namespace corvane::cli
