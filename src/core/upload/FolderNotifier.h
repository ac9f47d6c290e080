#pragma once
// Tells whether the names in one folder changed since it was last asked.
// Polled with a zero wait, so that the upload watch can run from a timer on
// the user-interface thread.

#include <QString>

namespace corvane {

class FolderNotifier {
public:
    virtual ~FolderNotifier() = default;
    // Starts watching `folder` (not its sub-folders), or watches it again
    // when an earlier watch was lost (the folder was removed and made again).
    // False when the folder cannot be watched.
    virtual bool arm(const QString& folder) = 0;
    // True when a file was made, removed, renamed or finished writing since
    // the last call; consumes the notification.
    virtual bool signalled() = 0;
};

} // namespace corvane
