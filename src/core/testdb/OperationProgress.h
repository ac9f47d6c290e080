#pragma once
// How far a long operation (an import, an export, a deletion) has come, and
// whether the person asked it to stop. The operation runs on a worker thread
// and writes here; the window reads on its own thread, so every member is
// atomic. An operation that can stop safely looks at stopRequested() between
// whole units of work (a test, a line); one that cannot only reports.

#include <QtGlobal>

#include <atomic>

namespace corvane {

class OperationProgress {
public:
    void setTotal(qint64 total) { total_.store(total, std::memory_order_relaxed); }
    void setDone(qint64 done) { done_.store(done, std::memory_order_relaxed); }
    // 0 while the operation does not know how much there is to do.
    qint64 total() const { return total_.load(std::memory_order_relaxed); }
    qint64 done() const { return done_.load(std::memory_order_relaxed); }

    void requestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }

private:
    std::atomic<qint64> total_{0};
    std::atomic<qint64> done_{0};
    std::atomic<bool> stop_{false};
};

} // namespace corvane
