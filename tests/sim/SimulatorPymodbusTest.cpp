// pymodbus (the system's python3-pymodbus) as a second independent client.

#include "SimTestSupport.h"

#include "QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane::sim;
using namespace corvane::sim::test;

namespace {

// Reads the identity, writes one setting with function 6 and the test
// reference with function 16, and reads both back; prints what it saw.
constexpr const char* script = R"(
import sys
from pymodbus.client import ModbusTcpClient
c = ModbusTcpClient('127.0.0.1', port=int(sys.argv[1]))
assert c.connect()
r = c.read_input_registers(0, 6, slave=204)
print('identity', *r.registers)
assert not c.write_register(7, 42, slave=204).isError()
assert not c.write_registers(125, [ord('P'), ord('Y'), 0], slave=204).isError()
r = c.read_input_registers(125, 3, slave=204)
print('reference', *r.registers)
print('repeat_n', c.read_holding_registers(7, 1, slave=204).registers[0])
print('refused', c.write_register(2, 1, slave=204).isError())
c.close()
)";

} // namespace

// The simulator runs inside this test process, seeded with 4242. The Python script reaches it over
// TCP, with the port passed as sys.argv[1].
TEST(SimulatorPymodbus, IdentityAndSettingsOverModbusTcp) {
    FamilyOptions options;
    options.seed = 4242;
    auto sim = startSimulator("kvt3", SimulatorConfig{}, options);

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), QString::number(sim->simulator->port())});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QString err = QString::fromUtf8(python.readAllStandardError());
    // An assert failing inside the script makes python exit nonzero, and its traceback shows
    // through err.
    ASSERT_EQ(python.exitCode(), 0) << err.toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

    // The serial number comes from the simulator's own register bank because it depends on the
    // seed. It is split into a high and a low 16-bit word to match registers 4 and 5.
    const auto serial = sim->simulator->inspect([](ModbusSlave& s) { return s.bank().number("serial_number"); });
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("identity 54239 1 4030 2 %1 %2").arg(serial >> 16).arg(serial & 0xFFFF));
    // 80, 89 and 0 are 'P', 'Y' and the terminating zero written by function 16.
    EXPECT_EQ(lines[1], QStringLiteral("reference 80 89 0"));
    EXPECT_EQ(lines[2], QStringLiteral("repeat_n 42"));
    EXPECT_EQ(lines[3], QStringLiteral("refused True")) << "the firmware revision is read-only";
    // The stored text is "PY", without the terminating zero register.
    EXPECT_EQ(sim->simulator->inspect([](ModbusSlave& s) { return s.bank().text("test_reference"); }), "PY");
}
