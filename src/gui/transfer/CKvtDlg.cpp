/*
 * Builds the transfer window's controls, restores the saved port and erase choice, and then drives
 * a LegacyUpload. transfer() starts the upload with the chosen port and erase flag. A 100 ms timer
 * calls onTick, which prints the upload's new lines, advances the progress bar and, when the
 * upload ends, saves the port and re-enables the controls. setIdle switches between the controls
 * enabled while idle and the one enabled while running.
 */
#include "transfer/CKvtDlg.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::gui {

namespace {
// The bar has no known total: each progressed step adds 10, and a step past 100 wraps it to 0,
// e.g. 90 goes to 100, then 100 goes to 0.
constexpr int progressSteps = 100;
constexpr int progressStep = 10;
} // namespace

CKvtDlg::CKvtDlg(TestDatabase& db, DocumentRegistry* registry, std::vector<LegacyUpload::Port> ports,
                 QWidget* parent)
    : QDialog(parent), importer_(db, registry), upload_(importer_), ports_(std::move(ports)),
      port_(new QComboBox(this)),
      erase_(new QCheckBox(tr("&Delete Original Data After Transfer"), this)),
      progress_(new QProgressBar(this)), messages_(new QListWidget(this)), timer_(new QTimer(this)) {
    setWindowTitle(builtinText(Str::DataTransferTitle));
    port_->setObjectName(QStringLiteral("port"));
    erase_->setObjectName(QStringLiteral("erase"));
    progress_->setObjectName(QStringLiteral("progress"));
    messages_->setObjectName(QStringLiteral("messages"));
    progress_->setRange(0, progressSteps);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    messages_->setMinimumSize(messages_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 34,
                              messages_->fontMetrics().height() * 10);
    messages_->setSelectionMode(QAbstractItemView::NoSelection);

    for (const LegacyUpload::Port& p : ports_)
        port_->addItem(p.label);
    // The saved port is matched by its label; when it is not listed (-1), the first port is
    // chosen.
    const int saved = port_->findText(LegacyUpload::savedPort());
    port_->setCurrentIndex(saved >= 0 ? saved : 0);
    // Set before the toggled handler is connected below, so restoring the choice neither prints a
    // line nor saves it again.
    erase_->setChecked(LegacyUpload::savedErase());

    auto* form = new QFormLayout;
    form->addRow(tr("&Port:"), port_);
    form->addRow(erase_);
    form->addRow(tr("Progress:"), progress_);

    // The transfer's buttons together, Finish apart at the end.
    transfer_ = new QPushButton(tr("&Transfer Data"), this);
    cancel_ = new QPushButton(tr("&Cancel Transfer"), this);
    finish_ = new QPushButton(tr("&Finish"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(transfer_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    buttons->addWidget(finish_);
    transfer_->setObjectName(QStringLiteral("transfer"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    finish_->setObjectName(QStringLiteral("finish"));
    transfer_->setDefault(true);
    cancel_->setEnabled(false);
    // With no ports, Transfer stays disabled; transfer() also returns early when no port is
    // selected.
    transfer_->setEnabled(!ports_.empty());
    finish_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(finish_, &QPushButton::clicked, this, &QDialog::accept);
    connect(transfer_, &QPushButton::clicked, this, &CKvtDlg::transfer);
    // Cancel only asks the upload to stop; the controls come back when onTick sees the step that
    // ends it.
    connect(cancel_, &QPushButton::clicked, this, [this] { upload_.cancel(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(messages_, 1);
    layout->addLayout(buttons);

    connect(port_, &QComboBox::currentTextChanged, this, &CKvtDlg::say);
    connect(erase_, &QCheckBox::toggled, this, [this](bool erase) {
        say(LegacyUpload::eraseChoiceText(erase));
        LegacyUpload::saveErase(erase);
    });
    connect(timer_, &QTimer::timeout, this, &CKvtDlg::onTick);
    // Polls for the window's whole life, whether or not a transfer runs.
    timer_->start(100);
}

CKvtDlg::~CKvtDlg() = default;

void CKvtDlg::reject() {
    // Escape or closing the window while an upload runs only cancels the upload and leaves the
    // window open.
    if (upload_.running()) {
        upload_.cancel();
        return;
    }
    QDialog::reject();
}

void CKvtDlg::say(const QString& line) {
    messages_->addItem(line);
    messages_->scrollToBottom();
}

void CKvtDlg::transfer() {
    const int index = port_->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= ports_.size())
        return;
    messages_->clear();
    say(builtinText(Str::BeginningUpload));
    LegacyTransfer::Options options;
    options.device = ports_[static_cast<std::size_t>(index)].devicePath;
    options.eraseAfterTransfer = erase_->isChecked();
    progress_->setValue(0);
    // The controls switch to the running set only when start succeeds.
    if (upload_.start(options))
        setIdle(false);
}

void CKvtDlg::onTick() {
    const LegacyUpload::Step step = upload_.poll();
    for (const QString& line : step.lines)
        say(line);
    if (step.importError)
        say(printfFormat(builtinText(Str::TestsCouldNotBeStored), {*step.importError}));
    if (step.progressed) {
        const int next = progress_->value() + progressStep;
        progress_->setValue(next > progressSteps ? 0 : next);
    }
    if (step.ended) {
        progress_->setValue(progressSteps);
        // The port is remembered only once a transfer ends, unlike the erase choice, which is
        // saved on each toggle.
        LegacyUpload::savePort(port_->currentText());
        setIdle(true);
    }
}

void CKvtDlg::setIdle(bool idle) {
    transfer_->setEnabled(idle);
    port_->setEnabled(idle);
    finish_->setEnabled(idle);
    erase_->setEnabled(idle);
    cancel_->setEnabled(!idle);
    // Keyboard focus follows what can be pressed.
    (idle ? transfer_ : cancel_)->setFocus();
}

} // namespace corvane::gui
