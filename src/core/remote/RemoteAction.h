#pragma once
// What the user asks of an instrument in a remote-control window. The
// window queues an action; the controller carries it out on its next tick.

namespace corvane {

enum class RemoteAction {
    Start,
    Stop,
    Flush,
    DownloadNew,
    DownloadAll,
    EraseLog,
    Apply, // send the edited test reference
};

} // namespace corvane
