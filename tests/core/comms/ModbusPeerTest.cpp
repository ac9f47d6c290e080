// The master and the fake slave against independent Modbus implementations:
// pymodbus and libmodbus as servers for the master, libmodbus as a client of
// the fake, so that both directions agree on the wire.

#include "comms/Crmb.h"

#include "CrmbHarness.h"
#include "Eventually.h"
#include "FakeModbusSlave.h"
#include "PtyPair.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <modbus.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::test::eventually;
using corvane::test::FakeModbusSlave;

namespace {

// Peers written in other languages answer a little slower than the fake.
Crmb::Timing peerTiming() {
    // The harness's fast timing is kept as it is, except that the wait for a TCP reply is raised
    // to 2 s.
    Crmb::Timing t = test::fastTiming();
    t.tcpReplyTimeout = 2s;
    return t;
}

// Reads word i of a byte buffer high byte first. For example, bytes {0x01, 0x2C} at i = 0 give
// 0x012C = 300. There is no bounds check, so bytes must hold at least 2 * i + 2 entries.
std::uint16_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
    return static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
}

// Starts the Python script with the framing as its argument and takes the first line it prints as
// the port number. If the script fails to start within 10 s, or prints no line, port() stays 0,
// and callers check for that.
class PymodbusServer {
public:
    explicit PymodbusServer(const char* framing) {
        process_.start("/usr/bin/python3",
                       {CORVANE_SOURCE_DIR "/tests/core/comms/pymodbus_server.py", framing});
        if (!process_.waitForStarted(10000))
            return;
        // Waits until a whole line is buffered, or until a 10 s wait brings nothing. In the second
        // case readLine yields no digits, toUInt gives 0, and that 0 becomes the port.
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        port_ = static_cast<std::uint16_t>(process_.readLine().trimmed().toUInt());
    }
    ~PymodbusServer() {
        // Closing the script's standard input comes first, and it gets 5 s to exit on its own.
        // Only then is it killed, and a further second is allowed so that the process has ended
        // before the QProcess member is destroyed.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(1000);
    }
    std::uint16_t port() const { return port_; }

private:
    QProcess process_;
    std::uint16_t port_ = 0;
};

// A libmodbus TCP server whose holding registers are also its input
// registers (copied after every request), like an instrument's.
class LibmodbusServer {
public:
    static constexpr int registers = 1000;

    // The mapping has no coils and no discrete inputs, plus 1000 holding and 1000 input registers
    // filled with 5 * i + 1; register 130, for example, holds 651. Port 0 lets the kernel choose,
    // and getsockname reads the chosen port back. The serving thread starts last, once listen_ and
    // port_ are set.
    LibmodbusServer() : ctx_(modbus_new_tcp("127.0.0.1", 0)), map_(modbus_mapping_new(0, 0, registers, registers)) {
        for (int i = 0; i < registers; ++i)
            map_->tab_registers[i] = map_->tab_input_registers[i] = static_cast<std::uint16_t>(5 * i + 1);
        listen_ = modbus_tcp_listen(ctx_, 1);
        sockaddr_in address{};
        socklen_t size = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    // The serving thread must be stopped and joined before the context it uses is closed and the
    // mapping is freed.
    ~LibmodbusServer() {
        thread_.request_stop();
        thread_.join();
        modbus_close(ctx_);
        ::close(listen_);
        modbus_mapping_free(map_);
        modbus_free(ctx_);
    }
    std::uint16_t port() const { return port_; }
    std::uint16_t holding(int address) const { return map_->tab_registers[address]; }

private:
    // The 10 ms select timeout keeps accept and receive from blocking. Both serve loops therefore
    // recheck the stop token at least every 10 ms.
    static bool readable(int fd) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval wait{0, 10000};
        return ::select(fd + 1, &set, nullptr, nullptr, &wait) > 0;
    }
    // Serves one client at a time. It accepts a connection, answers until the client hangs up or a
    // stop is requested, closes that connection, then goes back to accepting.
    void serve(std::stop_token stop) {
        std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        while (!stop.stop_requested()) {
            if (!readable(listen_))
                continue;
            // The listening socket is handed over as a copy, so whatever the accept call writes
            // through the pointer leaves listen_ unchanged.
            int listening = listen_;
            if (modbus_tcp_accept(ctx_, &listening) < 0)
                continue;
            while (!stop.stop_requested()) {
                if (!readable(modbus_get_socket(ctx_)))
                    continue;
                // A length of 0 gets no reply; only positive lengths are answered.
                const int length = modbus_receive(ctx_, query);
                if (length < 0)
                    break; // the master hung up
                if (length > 0) {
                    modbus_reply(ctx_, query, length, map_);
                    // Copying holding onto input registers after each reply means a value written
                    // with a write function reads back the same through either read function.
                    std::copy(map_->tab_registers, map_->tab_registers + registers, map_->tab_input_registers);
                }
            }
            modbus_close(ctx_);
        }
    }

    modbus_t* ctx_;
    modbus_mapping_t* map_;
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

// What both peers are asked: reads that widen the range, coalesced writes,
// a single write, and a block read.
void exercise(Crmb& master, const std::function<std::uint16_t(int)>& initial) {
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    EXPECT_EQ(master.readRegister(0), initial(0));
    EXPECT_EQ(master.readRegister(299), initial(299));
    EXPECT_EQ(master.readRegister(130), initial(130));
    master.writeRegister(130, 0xBEEF);
    master.writeRegister(131, 0xCAFE);
    master.flush();
    master.writeNow(7, 0x1234, false);
    master.forget(); // from here on, values come from the peer again
    EXPECT_EQ(master.readRegister(130), 0xBEEF);
    EXPECT_EQ(master.readRegister(131), 0xCAFE);
    EXPECT_EQ(master.readRegister(7), 0x1234);
    // The 100 registers 200..299 arrive as 200 bytes, two per register with the high byte first,
    // and wordAt decodes them.
    const std::vector<std::uint8_t> block = master.readBlock(200, 100);
    ASSERT_EQ(block.size(), 200u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(wordAt(block, static_cast<std::size_t>(i)), initial(200 + i)) << i;
}

} // namespace

TEST(ModbusPeers, PymodbusServesTheMasterOverBothTcpFramings) {
    // Each pair ties the framing the script is started with to the kind passed to openTcp. Each
    // pass makes a fresh server and master, so nothing carries over between passes.
    for (const auto& [framing, kind] : {std::pair{"tcp", 1}, std::pair{"rtu", 2}}) {
        SCOPED_TRACE(framing);
        PymodbusServer server(framing);
        ASSERT_NE(server.port(), 0) << "pymodbus server did not start";
        const auto master = std::make_shared<Crmb>(peerTiming());
        master->openTcp("127.0.0.1", kind, server.port());
        // The pymodbus script starts register i at 7 * i + 3, so register 299 holds 2096.
        exercise(*master, [](int i) { return static_cast<std::uint16_t>(7 * i + 3); });
    }
}

TEST(ModbusPeers, LibmodbusServesTheMasterOverModbusTcp) {
    LibmodbusServer server;
    const auto master = std::make_shared<Crmb>(peerTiming());
    // Here register 299 starts at 5 * 299 + 1 = 1496.
    master->openTcp("127.0.0.1", 1, server.port());
    exercise(*master, [](int i) { return static_cast<std::uint16_t>(5 * i + 1); });
    // Reading the server's own map after exercise shows the writes landed in libmodbus's holding
    // registers and not only in the master.
    EXPECT_EQ(server.holding(130), 0xBEEF);
    EXPECT_EQ(server.holding(7), 0x1234);
}

TEST(ModbusPeers, LibmodbusClientAgreesWithTheFakeSlave) {
    test::PtyPair pty;
    FakeModbusSlave serial(pty.masterFd());
    FakeModbusSlave tcp(FakeModbusSlave::Wire::Mbap);
    // Clients and slaves line up by index. Client 0 speaks RTU at 115200 baud, even parity, on the
    // pty's slave side, where the fake serves the master side. Client 1 connects over TCP to the
    // fake's port.
    modbus_t* const clients[] = {
        modbus_new_rtu(pty.slavePath().toLocal8Bit().constData(), 115200, 'E', 8, 1),
        modbus_new_tcp("127.0.0.1", tcp.port()),
    };
    FakeModbusSlave* const slaves[] = {&serial, &tcp};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "RTU on a pty" : "Modbus TCP");
        modbus_t* client = clients[k];
        FakeModbusSlave& slave = *slaves[k];
        // The three values go to registers 100..102. The same registers answer the input-register
        // read below, and they also take the writes checked through reg().
        slave.setRegisters(100, {10, 20, 30});
        // Every request of this pass is addressed to unit 204.
        ASSERT_EQ(modbus_set_slave(client, 204), 0);
        ASSERT_EQ(modbus_connect(client), 0) << modbus_strerror(errno);
        std::uint16_t got[3] = {};
        ASSERT_EQ(modbus_read_input_registers(client, 100, 3, got), 3) << modbus_strerror(errno);
        EXPECT_EQ(got[2], 30);
        const std::uint16_t values[] = {0xAAAA, 0xBBBB};
        EXPECT_EQ(modbus_write_registers(client, 200, 2, values), 2);
        EXPECT_EQ(modbus_write_register(client, 300, 0x4321), 1);
        EXPECT_EQ(slave.reg(201), 0xBBBB);
        EXPECT_EQ(slave.reg(300), 0x4321);
        // A register range past the end is refused with an exception.
        EXPECT_EQ(modbus_read_input_registers(client, 65530, 10, got), -1);
        // 65530 + 10 runs past 65535. libmodbus reports the illegal-data-address exception as
        // EMBXILADD.
        EXPECT_EQ(errno, EMBXILADD);
        modbus_close(client);
        modbus_free(client);
    }
}
