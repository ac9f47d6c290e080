"""A pymodbus server for the Modbus master's tests.

Usage: pymodbus_server.py tcp|rtu

Serves units 204 and 4 on 127.0.0.1 at an ephemeral port, with Modbus TCP
framing (tcp) or RTU frames over TCP (rtu). Input and holding registers are
one block, so that what the master writes it reads back; register i starts as
(7 * i + 3) mod 65536. Prints the port on the first line of its output and
stops when its standard input closes.
"""

import asyncio
import sys

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.framer.socket_framer import ModbusSocketFramer
from pymodbus.server.async_io import ModbusTcpServer


async def main(framing):
    block = ModbusSequentialDataBlock(0, [(7 * i + 3) % 65536 for i in range(65536)])
    unit = ModbusSlaveContext(ir=block, hr=block, zero_mode=True)
    context = ModbusServerContext(slaves={204: unit, 4: unit}, single=False)
    framer = ModbusRtuFramer if framing == "rtu" else ModbusSocketFramer
    server = ModbusTcpServer(context, framer=framer, address=("127.0.0.1", 0))
    serving = asyncio.create_task(server.serve_forever())
    await server.serving
    print(server.server.sockets[0].getsockname()[1], flush=True)
    await asyncio.get_running_loop().run_in_executor(None, sys.stdin.read)
    await server.shutdown()
    serving.cancel()


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1]))
