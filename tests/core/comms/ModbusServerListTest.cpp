/*
 * Tests the server list parser on text made of four-line entries: name, unit, kind, and an address
 * with an optional port. Comments, blank lines, CR LF line ends and surrounding spaces are
 * tolerated, and the first entry that does not fit ends the list. read_modbus_servers is tested on
 * files in windows code pages, UTF-8 or UTF-16 with its mark, and on how it finds the file.
 * splitHostPort is checked on its own at the end.
 */
#include "comms/ModbusServerList.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using corvane::ModbusServer;
using corvane::ModbusServerList;

namespace {

// Builds the expected record. The port stays unset unless given, so tcpPort() falls back to its
// default for the kind: 502 for ModbusTcp and 10001 for RtuOverTcp, as the tests show.
ModbusServer server(const char* name, int unit, int kind, const char* address,
                    std::optional<std::uint16_t> port = std::nullopt) {
    ModbusServer s;
    s.name = QString::fromUtf8(name);
    s.unit = static_cast<std::uint8_t>(unit);
    s.kind = kind;
    s.address = QString::fromLatin1(address);
    s.port = port;
    return s;
}

} // namespace

TEST(ModbusServerList, CommentsBlankLinesAndAnUnfinishedEntry) {
    // Trace: the comment line and the blank line are skipped, and "  Line-1 " is trimmed to
    // Line-1. 17 and ModBus give unit 17 and kind ModbusTcp. Line-2 has no lines after it, so it
    // is dropped and one entry remains.
    const auto servers = ModbusServerList::parse(
        "# servers of the lab\r\n\r\n  Line-1 \r\n17\r\nModBus\r\n192.168.0.20\r\nLine-2\r\n");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0], server("Line-1", 17, ModbusServer::ModbusTcp, "192.168.0.20"));
    EXPECT_EQ(servers[0].tcpPort(), 502);
}

TEST(ModbusServerList, ALineThatDoesNotFitEndsTheList) {
    const QByteArray good = "Rig\n1\nRTU\n10.0.0.7\n";
    // Each tail is an entry with one bad line. Since parsing stops there, the valid After entry
    // behind it is never reached, and only Rig comes back. Host names such as gateway.local are
    // refused here, though splitHostPort accepts localhost.
    const std::vector<QByteArray> bad{
        "Next\n256\nRTU\n10.0.0.8\n",     // unit above 255
        "Next\n-1\nRTU\n10.0.0.8\n",
        "Next\n1\nmodbus\n10.0.0.8\n",    // kinds are case-sensitive
        "Next\n1\nRTU\n10.0.0.256\n",     // address part above 255
        "Next\n1\nRTU\n10.0.8\n",
        "Next\n1\nRTU\ngateway.local\n",
        "Next\n1\nRTU\n10.0.0.8:0\n",
        "Next\n1\nRTU\n10.0.0.8:65536\n",
    };
    for (const QByteArray& tail : bad) {
        // Rig comes first, the bad entry second and After third, so a size of 1 shows that the
        // list ended at the bad entry and not merely skipped it.
        const auto servers = ModbusServerList::parse(good + tail + "After\n2\nRTU\n10.0.0.9\n");
        ASSERT_EQ(servers.size(), 1u) << tail.toStdString();
        EXPECT_EQ(servers[0], server("Rig", 1, ModbusServer::RtuOverTcp, "10.0.0.7"));
        EXPECT_EQ(servers[0].tcpPort(), 10001);
    }
}

TEST(ModbusServerList, PortAfterTheAddress) {
    // The port after the colon is kept apart from the address and is what tcpPort() returns.
    const auto servers = ModbusServerList::parse("Bench\n4\nModBus\n127.0.0.1:15020\n");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0], server("Bench", 4, ModbusServer::ModbusTcp, "127.0.0.1", 15020));
    EXPECT_EQ(servers[0].tcpPort(), 15020);
}

TEST(ModbusServerList, LegacyCodePageOrUtf8) {
    corvane::test::TestEnvironment env; // no LegacyCodePage setting: windows-1252
    // "Prüfstand" from the Windows program (windows-1252), and written as UTF-8.
    EXPECT_EQ(ModbusServerList::parse("Pr\xFC" "fstand \x80\n1\nRTU\n1.2.3.4\n").at(0).name,
              QStringLiteral(u"Prüfstand €"));
    // A leading UTF-8 mark is dropped and the rest is read as UTF-8. The first call has no valid
    // UTF-8, so its bytes fall back to windows-1252, where 0xFC is ü and 0x80 is €. Only the ends
    // of the name are trimmed, so the space before € stays.
    EXPECT_EQ(ModbusServerList::parse("\xEF\xBB\xBFPr\xC3\xBC" "fstand\n1\nRTU\n1.2.3.4\n").at(0).name,
              QStringLiteral(u"Prüfstand"));
}

TEST(ModbusServerList, WindowsFilesReadUnchanged) {
    // As Notepad on Windows saves the file: CR LF line ends, and the texts in
    // the installation's code page, or as "Unicode" (UTF-16 with its mark).
    corvane::test::TestEnvironment env;
    // Two entries; only the second name varies. The comment line and the first name carry ü, °, µ
    // and ä, which every encoding below must bring back intact.
    const auto file = [](const QString& second) {
        return QStringLiteral(u"# Prüfstände, 40 °C\r\n\r\nKühler µ-Sensor\r\n17\r\nModBus\r\n"
                              u"192.168.0.20\r\n") +
               second + QStringLiteral("\r\n3\r\nRTU\r\n10.0.0.9:4001\r\n");
    };
    // Writes the mark, then each QChar (one UTF-16 code unit) as two bytes, low byte first for
    // little-endian and high byte first otherwise.
    const auto utf16 = [](const QString& text, bool littleEndian) {
        QByteArray bytes = littleEndian ? QByteArray("\xff\xfe", 2) : QByteArray("\xfe\xff", 2);
        for (const QChar c : text) {
            const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
            bytes += littleEndian ? low : high;
            bytes += littleEndian ? high : low;
        }
        return bytes;
    };
    const QString west = QStringLiteral(u"Halle 2 – Süd"), central = QStringLiteral(u"Hala 2 – Dvůr ř");
    // Each case gives a label, the file bytes, the expected second name, and the code page to
    // write into the setting first; nullptr leaves the default windows-1252. The central name only
    // reads back right when windows-1250 is named.
    const struct {
        const char* what;
        QByteArray bytes;
        QString second;
        const char* codePageSetting;
    } files[] = {
        {"windows-1252", QStringEncoder("windows-1252").encode(file(west)), west, nullptr},
        {"windows-1250 named by the setting", QStringEncoder("windows-1250").encode(file(central)), central,
         "windows-1250"},
        {"UTF-16LE", utf16(file(central), true), central, nullptr},
        {"UTF-16BE", utf16(file(west), false), west, nullptr},
    };
    for (const auto& f : files) {
        if (f.codePageSetting) {
            // The setting is written under the current user and stays for the cases that follow.
            // The UTF-16 cases after it still decode right because their mark decides the
            // encoding.
            ASSERT_TRUE(corvane::CRegistry(corvane::CRegistry::Root::CurrentUser)
                            .write_text(corvane::SettingName::LegacyCodePage, QString::fromLatin1(f.codePageSetting)));
        }
        const QString path = env.writeFile(QStringLiteral("upload/MODBusTCP.txt"), f.bytes);
        // With an empty database folder, only the given path is tried.
        const auto servers = corvane::read_modbus_servers(path, QString());
        ASSERT_EQ(servers.size(), 2u) << f.what;
        EXPECT_EQ(servers[0], server("Kühler µ-Sensor", 17, ModbusServer::ModbusTcp, "192.168.0.20")) << f.what;
        EXPECT_EQ(servers[1].name, f.second) << f.what;
        EXPECT_EQ(servers[1].tcpPort(), 4001) << f.what;
    }
}

TEST(ModbusServerList, FileIsFoundByPathPathTxtOrDatabaseFolder) {
    corvane::test::TestEnvironment env;
    const QByteArray entry = "A\n1\nRTU\n1.2.3.4\n";
    env.writeFile(QStringLiteral("upload/MODBusTCP.txt"), entry);
    env.writeFile(QStringLiteral("upload/other.txt"), "B\n2\nRTU\n1.2.3.4\n");
    env.writeFile(QStringLiteral("db/MODBusTCP.txt"), "C\n3\nRTU\n1.2.3.4\n");
    const QString db = env.path(QStringLiteral("db"));
    struct Case {
        QString path;
        const char* name;
    };
    // A is found at its exact path. upload/other does not exist, and with .txt added it finds B.
    // The missing folder falls back to db/MODBusTCP.txt, giving C.
    for (const Case& c : {Case{env.path(QStringLiteral("upload/MODBusTCP.txt")), "A"},
                          Case{env.path(QStringLiteral("upload/other")), "B"},
                          Case{env.path(QStringLiteral("missing/MODBusTCP.txt")), "C"}}) {
        const auto servers = corvane::read_modbus_servers(c.path, db);
        ASSERT_EQ(servers.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(servers[0].name, QString::fromLatin1(c.name));
    }
    EXPECT_TRUE(corvane::read_modbus_servers(env.path(QStringLiteral("missing/x")), QString()).empty())
        << "no database folder: no file, and never the current directory";
}

TEST(SplitHostPort, HostAndOptionalPort) {
    // splitHostPort accepts port 0, although the list parser refuses :0. The refused inputs are
    // empty text, an empty host, an empty or non-numeric port, a port above 65535, and two colons.
    EXPECT_EQ(corvane::splitHostPort(QStringLiteral("localhost"))->host, QStringLiteral("localhost"));
    EXPECT_FALSE(corvane::splitHostPort(QStringLiteral("localhost"))->port);
    EXPECT_EQ(corvane::splitHostPort(QStringLiteral("10.1.1.1:0"))->port, std::uint16_t{0});
    EXPECT_EQ(corvane::splitHostPort(QStringLiteral("10.1.1.1:502"))->port, std::uint16_t{502});
    for (const char* bad : {"", ":502", "host:", "host:x", "host:70000", "a:b:1"})
        EXPECT_FALSE(corvane::splitHostPort(QString::fromLatin1(bad))) << bad;
}
