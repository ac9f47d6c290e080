#include "app/LongOperation.h"

#include "testdb/OwnConnection.h"
#include "text/Str.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

namespace corvane::gui {

namespace {

// The progress bar counts in thousandths, whatever the operation counts.
constexpr int barSteps = 1000;

// A progress window that stays until the operation has ended: Cancel,
// Escape and the close box only ask the operation to stop.
class OperationDialog : public QProgressDialog {
public:
    OperationDialog(const QString& label, QWidget* parent)
        : QProgressDialog(label, QCoreApplication::translate("LongOperation", "Cancel"), 0, 0, parent) {
        // The dialog's own answer to Cancel hides it.
        disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
    }
    void reject() override { Q_EMIT canceled(); }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        Q_EMIT canceled();
    }
};

} // namespace

LongOperation::LongOperation(QWidget* parent, const QString& label, bool stoppable)
    : parent_(parent), label_(label), stoppable_(stoppable) {}

QString LongOperation::run(const QString& path, const Work& work) {
    ++running_;
    const auto done = qScopeGuard([] { --running_; });
    QString error;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);

    // Made at once (hidden) so that Cancel is there as soon as it shows.
    OperationDialog dialog(label_, parent_);
    dialog.setObjectName(QStringLiteral("longOperation"));
    dialog.setWindowTitle(builtinText(Str::ApplicationTitle));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // The window is shown here, not by the dialog's own timer.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    if (stoppable_) {
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [this, &dialog] {
            progress_.requestStop();
            dialog.setLabelText(builtinText(Str::StoppingOperation));
        });
    } else {
        dialog.setCancelButton(nullptr);
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [this, &dialog] { showProgress(dialog); });
    poll.start(100);

    watcher.setFuture(QtConcurrent::run([&] {
        error = OwnConnection::run(path, TestDatabase::Access::ReadWrite,
                                   [&](TestDatabase& db) { work(db, progress_); });
    }));
    QTimer::singleShot(quietMilliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!watcher.isFinished()) {
        showProgress(dialog);
        dialog.show();
        loop.exec();
    }
    watcher.waitForFinished();
    // The count the operation ended with.
    showProgress(dialog);
    return error;
}

void LongOperation::showProgress(QProgressDialog& dialog) const {
    const qint64 total = progress_.total();
    if (total <= 0)
        return; // a busy bar until the operation knows its size
    if (dialog.maximum() != barSteps)
        dialog.setRange(0, barSteps);
    dialog.setValue(static_cast<int>(std::min(total, progress_.done()) * barSteps / total));
}

} // namespace corvane::gui
