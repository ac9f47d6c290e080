/*
 * Sends each request PDU, by its function code, to a reader or one of two writers. These check
 * counts and addresses, move words big-endian between the PDU and the register bank, and build the
 * reply or a two-byte exception. The model holds the family's behaviour. It supplies the register
 * map the bank is built from and serves reads, so it can put pages in their place. It is called
 * through afterWrite after every accepted write, once the new values are in the bank. tick only
 * passes time on to the model.
 */
#include "ModbusSlave.h"

namespace corvane::sim {

namespace {

std::uint16_t word(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

void appendWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// An exception reply is the function code with its top bit set, followed by the exception code.
std::vector<std::uint8_t> exception(std::uint8_t function, ModbusSlave::Exception code) {
    return {static_cast<std::uint8_t>(function | 0x80), code};
}

} // namespace

// The bank is built from the model's map before the model initialises it, since initialise writes
// into that bank.
ModbusSlave::ModbusSlave(std::unique_ptr<FamilyModel> model)
    : model_(std::move(model)), bank_(std::make_unique<RegisterBank>(model_->registerMap())) {
    model_->initialise(*bank_);
}

std::optional<std::vector<std::uint8_t>> ModbusSlave::handle(std::uint8_t unit,
                                                             std::span<const std::uint8_t> pdu) {
    const bool broadcast = unit == 0;
    // An empty PDU, or one addressed to another unit, gets no reply before the function is even
    // looked at.
    if (pdu.empty() || (!broadcast && unit != slaveAddress()))
        return std::nullopt;
    const std::uint8_t function = pdu[0];
    const auto data = pdu.subspan(1);
    std::vector<std::uint8_t> reply;
    switch (function) {
    case 3:
    case 4:
        // A broadcast read is dropped without reaching the model.
        if (broadcast)
            return std::nullopt;
        reply = read(function, data);
        break;
    case 6:
        reply = writeSingle(data);
        break;
    case 16:
        reply = writeMultiple(data);
        break;
    default:
        reply = exception(function, IllegalFunction);
        break;
    }
    // Broadcast writes have already been applied by this point; only their reply is dropped.
    if (broadcast)
        return std::nullopt;
    return reply;
}

std::vector<std::uint8_t> ModbusSlave::read(std::uint8_t function,
                                            std::span<const std::uint8_t> data) {
    if (data.size() != 4)
        return exception(function, IllegalValue);
    const std::uint16_t start = word(data, 0);
    const std::uint16_t count = word(data, 2);
    // A count above 125 is accepted only when it equals the model's page length at that start
    // address. If a page register's length is 200, a read of 200 there passes, while 199 is
    // refused.
    const bool pageRead = count > maxReadCount && model_->longReadCount(start) == count;
    if (count == 0 || (count > maxReadCount && !pageRead))
        return exception(function, IllegalValue);
    // A page is a window onto the log, not registers: at 65431 it may
    // reach past the last register address.
    if (!pageRead && start + count > 65536u)
        return exception(function, IllegalAddress);
    const auto regs = model_->read(*bank_, start, count);
    // The byte count field is one byte, so a page read keeps only the low byte: 200 registers are
    // 400 bytes, and the field says 144.
    std::vector<std::uint8_t> reply{function, static_cast<std::uint8_t>((2u * count) & 0xFFu)};
    reply.reserve(2 + 2u * count);
    for (const std::uint16_t r : regs)
        appendWord(reply, r);
    return reply;
}

std::vector<std::uint8_t> ModbusSlave::writeSingle(std::span<const std::uint8_t> data) {
    if (data.size() != 4)
        return exception(6, IllegalValue);
    const std::uint16_t address = word(data, 0);
    // A write to a read-only register, or to one outside the map, is refused before anything
    // changes.
    if (!bank_->writable(address, 1))
        return exception(6, IllegalAddress);
    bank_->put(address, word(data, 2));
    model_->afterWrite(*bank_, address, 1);
    // The reply to function 6 echoes the request's address and value.
    std::vector<std::uint8_t> reply{6};
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

std::vector<std::uint8_t> ModbusSlave::writeMultiple(std::span<const std::uint8_t> data) {
    if (data.size() < 5)
        return exception(16, IllegalValue);
    const std::uint16_t start = word(data, 0);
    const std::uint16_t count = word(data, 2);
    const std::size_t bytes = data[4];
    // The byte count must match both the register count and the data sent: 3 registers need byte
    // count 6 and 11 data bytes in all.
    if (count == 0 || count > maxWriteCount || bytes != 2u * count || data.size() != 5 + bytes)
        return exception(16, IllegalValue);
    // The whole range is checked before the first word is written, so a refused write leaves the
    // bank unchanged.
    if (start + count > 65536u || !bank_->writable(start, count))
        return exception(16, IllegalAddress);
    for (std::uint16_t i = 0; i < count; ++i)
        bank_->put(static_cast<std::uint16_t>(start + i), word(data, 5 + 2u * i));
    // afterWrite runs once for the whole range after every word is in, so the model sees a
    // multi-register value complete.
    model_->afterWrite(*bank_, start, count);
    std::vector<std::uint8_t> reply{16};
    appendWord(reply, start);
    appendWord(reply, count);
    return reply;
}

void ModbusSlave::tick(std::chrono::milliseconds elapsed) { model_->tick(*bank_, elapsed); }

} // namespace corvane::sim
