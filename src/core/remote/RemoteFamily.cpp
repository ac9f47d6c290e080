/*
 * The default tick read ignores the identity and syncs the whole instrument once with a Read.
 */
#include "remote/RemoteFamily.h"

#include "instruments/Instrument.h"

namespace corvane {

void RemoteFamily::read(const InstrumentIdentity&) { instrument().sync(Instrument::Read); }

} // namespace corvane
