#pragma once
// The remote-control family of an identified instrument.

#include <memory>

namespace corvane {

class Crmb;
class RemoteFamily;

// nullptr for a model that has no remote control in this program yet.
std::unique_ptr<RemoteFamily> makeRemoteFamily(int modelCode, std::shared_ptr<Crmb> mb);

} // namespace corvane
