#pragma once
// The outcome of one Modbus transaction, as the master records it. Every
// value but Good makes the transaction a failed one.

namespace corvane {

enum class ModbusOutcome : int {
    Sent = 0,                // request sent, nothing judged yet
    Good = 3,                // a reply that fits the request
    TooLong = 4,             // more bytes than any frame can hold
    TransactionMismatch = 5, // Modbus TCP: the reply carries another transaction id
    ExceptionReply = 6,      // the slave refused the request
    Missing = 7,             // no reply in time, or too short, or the connection failed
    CrcWrong = 8,            // RTU framing: the CRC does not match
    Mismatch = 9,            // function, address or length do not fit the request
};

} // namespace corvane
