#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace corvane::test {

// Holds the test database's write lock from a connection of its own, as
// another program would, so that an operation's worker waits until the
// progress window has shown and the window's event loop has run a few
// turns; then it lets go (after `onShown`, e.g. Cancel). It notes what the
// progress window showed. A message box that opens is noted and answered
// Ok (closed when it has no Ok), and the engine's busy time-out bounds
// every wait.
class LockUntilProgressShows : public QObject {
public:
    static constexpr int turnsWhileShown = 3;

    LockUntilProgressShows(QWidget* window, const QString& path, std::function<void(QProgressDialog*)> onShown = {})
        : window_(window), onShown_(std::move(onShown)) {
        if (sqlite3_open(path.toUtf8().constData(), &other_) == SQLITE_OK)
            locked_ = sqlite3_exec(other_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        connect(&timer_, &QTimer::timeout, this, &LockUntilProgressShows::turn);
        timer_.start(20);
    }
    ~LockUntilProgressShows() override {
        release();
        sqlite3_close(other_);
    }

    bool locked() const { return locked_; }
    int turnsShown = 0;       // timer turns while the progress window showed
    int highestValue = -1;    // of the progress bar
    int maximum = -1;
    bool offeredCancel = false;
    bool busy = false; // a bar without a known end
    QStringList messages;

private:
    void turn() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages << box->text();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
            return;
        }
        auto* dialog = window_->findChild<QProgressDialog*>(QStringLiteral("longOperation"));
        if (!dialog || !dialog->isVisible())
            return;
        if (auto* bar = dialog->findChild<QProgressBar*>(); bar && !bar_) {
            bar_ = bar;
            connect(bar, &QProgressBar::valueChanged, this, [this, bar](int value) {
                highestValue = std::max(highestValue, value);
                maximum = bar->maximum();
            });
        }
        offeredCancel = offeredCancel || dialog->findChild<QPushButton*>() != nullptr;
        busy = busy || dialog->maximum() == 0;
        if (++turnsShown == turnsWhileShown) {
            if (onShown_)
                onShown_(dialog);
            release();
        }
    }
    void release() {
        if (locked_)
            sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
        locked_ = false;
    }

    QWidget* window_;
    std::function<void(QProgressDialog*)> onShown_;
    sqlite3* other_ = nullptr;
    bool locked_ = false;
    QPointer<QProgressBar> bar_;
    QTimer timer_;
};

} // namespace corvane::test
