// The demo mode's instruments: one of each family answers on its listed
// loopback port with its own model code, and none is left when they end.

#include "SimTestSupport.h"

#include "comms/Crmb.h"
#include "sim/DemoInstruments.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using corvane::Crmb;
using corvane::ModbusServer;

// Connects over TCP with the server's kind and port, then asks for identification every 20 ms for
// up to 10 s, each try bounded by 2 s. It returns the first nonzero model code, or 0 if none came,
// so an instrument that starts slowly still answers.
int modelCodeAt(const ModbusServer& server) {
    Crmb mb;
    mb.openTcp(server.address, server.kind, server.port);
    for (const auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms)) {
        if (const int code = mb.identify(std::chrono::steady_clock::now() + 2s).modelCode; code != 0)
            return code;
    }
    return 0;
}

bool accepts(const ModbusServer& server) {
    QTcpSocket socket;
    socket.connectToHost(server.address, server.tcpPort());
    return socket.waitForConnected(2000);
}

TEST(DemoInstruments, OneOfEachFamilyAnswersUntilTheyEnd) {
    auto demo = std::make_unique<corvane::sim::DemoInstruments>();
    const std::vector<ModbusServer> servers = demo->servers();
    ASSERT_EQ(servers.size(), 3u);
    std::vector<int> codes;
    for (const ModbusServer& s : servers) {
        EXPECT_EQ(s.address, QStringLiteral("127.0.0.1"));
        codes.push_back(modelCodeAt(s));
    }
    // Codes are compared in the order servers() lists them.
    EXPECT_EQ(codes, (std::vector<int>{54239, 54237, 54236}));

    // After the instruments are destroyed, no listed port may accept a connection within 2 s.
    demo.reset();
    for (const ModbusServer& s : servers)
        EXPECT_FALSE(accepts(s)) << s.name.toStdString();
}

} // namespace
