#pragma once
// Runs a long database operation (an import, an export, a deletion, a
// compaction) on a worker thread with a connection of its own, and waits
// for it with the window responsive. For a moment the window only repaints
// (user input waits): a short operation ends before a progress window
// would flash. After that a progress window shows how far the operation
// came and, when it can stop safely, offers Cancel; it blocks the other
// windows, so no second command starts on a database that is being written.
// The worker's progress is read every tenth of a second.

#include "testdb/OperationProgress.h"
#include "testdb/TestDatabase.h"

#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

namespace corvane::gui {

class LongOperation {
public:
    using Work = std::function<void(TestDatabase& db, OperationProgress& progress)>;

    // How long an operation runs before its progress window shows (ms).
    static constexpr int quietMilliseconds = 300;

    // `label` says what is done; `stoppable` offers Cancel.
    LongOperation(QWidget* parent, const QString& label, bool stoppable);

    // Runs `work` on a connection of its own to the database at `path` and
    // returns once it has ended (Cancel asks the work to stop, which it does
    // between whole units). Returns the engine's text when the database
    // could not be opened or the work threw DatabaseError, else empty. One
    // run per operation.
    QString run(const QString& path, const Work& work);

    // Whether an operation is waiting for its worker: timers still fire
    // meanwhile, and one that would start another (the upload folder's)
    // waits for its next turn.
    static bool running() { return running_ > 0; }

private:
    void showProgress(QProgressDialog& dialog) const;

    QWidget* parent_;
    QString label_;
    bool stoppable_;
    OperationProgress progress_;
    static inline int running_ = 0; // the user-interface thread's alone
};

} // namespace corvane::gui
