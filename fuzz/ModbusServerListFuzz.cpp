// The Modbus TCP server list file comes from the upload folder: any bytes.

#include "comms/ModbusServerList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const auto& server : corvane::ModbusServerList::parse(bytes, QStringLiteral("windows-1252"))) {
        if (server.address.isEmpty())
            __builtin_trap();
    }
    return 0;
}
