/*
 * Picks the remote family for a model code by asking the KVT2, KVT3 and WQN families in that order
 * whether they serve it; the first that does is returned, and none gives nullptr.
 */
#include "remote/RemoteFamilies.h"

#include "remote/Kvt2Remote.h"
#include "remote/Kvt3Remote.h"
#include "remote/WqnRemote.h"

namespace corvane {

std::unique_ptr<RemoteFamily> makeRemoteFamily(int modelCode, std::shared_ptr<Crmb> mb) {
    auto kvt2 = std::make_unique<Kvt2Remote>(mb);
    if (kvt2->serves(modelCode))
        return kvt2;
    auto kvt3 = std::make_unique<Kvt3Remote>(mb);
    if (kvt3->serves(modelCode))
        return kvt3;
    auto wqn = std::make_unique<WqnRemote>(std::move(mb));
    if (wqn->serves(modelCode))
        return wqn;
    return nullptr;
}

} // namespace corvane
