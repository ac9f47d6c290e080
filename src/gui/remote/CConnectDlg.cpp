/*
 * Runs the Connect dialog, which lists the entries of a ConnectionChoice and opens the chosen one.
 * fillEntries rebuilds the choice from the discovered serial ports and the given servers, and
 * refills the combo box. connectChosen creates a ConnectAttempt for the selected entry and starts
 * a 100 ms timer. onTick then polls that attempt until it reports an answer and accepts the
 * dialog. abandon drops any attempt in progress; it runs before each refill, on each change of
 * entry and before each new attempt. After acceptance, identity and takeConnection read the
 * attempt that answered.
 */
#include "remote/CConnectDlg.h"

#include "comms/PortDiscovery.h"
#include "comms/PortError.h"
#include "remote/ConnectAttempt.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace corvane::gui {

CConnectDlg::CConnectDlg(std::vector<ModbusServer> servers, QWidget* parent)
    : QDialog(parent), servers_(std::move(servers)), entries_(new QComboBox(this)),
      showAll_(new QCheckBox(tr("Show all ports"), this)), status_(new QLabel(this)),
      progress_(new QProgressBar(this)), timer_(new QTimer(this)) {
    setWindowTitle(tr("Connect"));
    entries_->setObjectName(QStringLiteral("entries"));
    entries_->setMinimumContentsLength(36);
    entries_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    showAll_->setObjectName(QStringLiteral("showAll"));
    // The box starts from the stored discovery options; toggling it refills the list with the new
    // setting.
    showAll_->setChecked(ConnectionChoice::discoveryOptions().showAll);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    // Reserves room for three lines of wrapped status text.
    status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 3);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    progress_->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setVisible(false);

    auto* form = new QFormLayout;
    form->addRow(tr("&Port or server:"), entries_);
    form->addRow(QString(), showAll_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect_ = buttons->addButton(tr("C&onnect"), QDialogButtonBox::AcceptRole);
    connect_->setObjectName(QStringLiteral("connect"));
    connect_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CConnectDlg::connectChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Choosing another entry abandons an attempt still waiting for the previous one.
    connect(entries_, &QComboBox::currentIndexChanged, this, &CConnectDlg::abandon);
    connect(showAll_, &QCheckBox::toggled, this, &CConnectDlg::fillEntries);
    connect(timer_, &QTimer::timeout, this, &CConnectDlg::onTick);
    // fillEntries uses connect_, the timer, the progress bar and the status label, so it must run
    // only after all of them exist.
    fillEntries();
}

CConnectDlg::~CConnectDlg() = default;

std::optional<InstrumentIdentity> CConnectDlg::identity() const {
    // Empty before any attempt, and after abandon has reset it.
    return attempt_ ? attempt_->identity() : std::nullopt;
}

std::shared_ptr<Crmb> CConnectDlg::takeConnection() {
    // Null when no attempt exists.
    return attempt_ ? attempt_->take() : nullptr;
}

void CConnectDlg::fillEntries() {
    abandon();
    DiscoveryOptions options = ConnectionChoice::discoveryOptions();
    options.showAll = showAll_->isChecked();
    choice_ = std::make_unique<ConnectionChoice>(
        PortDiscovery::enumerateSerialPorts(PortDiscovery::systemPorts(), options), servers_,
        ConnectionChoice::load());
    // Without the blocker, clear, addItem and setCurrentIndex would emit currentIndexChanged and
    // call abandon again mid-fill.
    const QSignalBlocker block(entries_);
    entries_->clear();
    for (const ConnectionEntry& e : choice_->entries())
        entries_->addItem(e.text);
    entries_->setCurrentIndex(choice_->selected());
    // With no entries there is nothing to connect to, so Connect is disabled and the status says
    // so.
    connect_->setEnabled(!choice_->entries().empty());
    status_->setText(choice_->entries().empty() ? tr("No serial port or server was found.") : QString());
}

void CConnectDlg::abandon() {
    timer_->stop();
    attempt_.reset();
    progress_->setVisible(false);
    status_->clear();
}

void CConnectDlg::connectChosen() {
    const int index = entries_->currentIndex();
    // Guards against index -1 (an empty combo box) and against an index past the entries.
    if (index < 0 || std::size_t(index) >= choice_->entries().size())
        return;
    abandon();
    const ConnectionEntry& entry = choice_->entries()[std::size_t(index)];
    QString reason;
    // Constructing the attempt opens the entry. A PortError carries its own message;
    // invalid_argument is reported as a server address that is not IPv4.
    try {
        attempt_ = std::make_unique<ConnectAttempt>(entry);
    } catch (const PortError& e) {
        reason = e.message();
    } catch (const std::invalid_argument&) {
        reason = tr("%1 is not an IPv4 address.").arg(entry.server.address);
    }
    // attempt_ stays null when either exception was caught, because abandon reset it just before.
    if (!attempt_) {
        QMessageBox::warning(this, windowTitle(),
                             printfFormat(builtinText(Str::UnableToOpen), {entry.text, reason}));
        return;
    }
    progress_->setVisible(true);
    status_->setText(attempt_->progressText());
    timer_->start(100);
}

void CConnectDlg::onTick() {
    if (!attempt_)
        return;
    // tick returns true once the instrument has answered. The progress text is refreshed on every
    // tick, answered or not.
    const bool answered = attempt_->tick();
    status_->setText(attempt_->progressText());
    if (!answered)
        return;
    timer_->stop();
    // accept leaves attempt_ in place, so that identity and takeConnection can still read it.
    accept();
}

} // namespace corvane::gui
