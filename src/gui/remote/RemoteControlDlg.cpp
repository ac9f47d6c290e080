/*
 * Builds a modeless remote-control window over a RemoteControl made from a RemoteFamily. The
 * window lays out only the controls the family reports: the Apply button, test type, alarm, Flush
 * and the log buttons are optional. A 100 ms timer drives onTick, which ticks the controller,
 * copies its Display into the widgets through refresh and then shows the controller's queued
 * messages. Button presses go to the controller as RemoteAction requests. The settings commands
 * stop the timer while their dialogs are open. Optional widgets stay null when not offered, and
 * every later use checks for that.
 */
#include "remote/RemoteControlDlg.h"

#include "frame/ThemeIcon.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteFamily.h"
#include "settings/CalibrationAccess.h"
#include "settings/SettingsDlg.h"
#include "settings/SettingsLayouts.h"

#include "instsettings/SettingInfo.h"
#include "instsettings/SettingsModel.h"
#include "text/Str.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::gui {

// Initialisation follows the order of declaration. importer_ exists before control_ receives it,
// and title_ and referenceLength_ are read from family before it is moved into the RemoteControl.
RemoteControlDlg::RemoteControlDlg(std::unique_ptr<RemoteFamily> family, TestDatabase& db,
                                   DocumentRegistry* registry, const CalibrationAccess* access, QWidget* parent)
    : QDialog(parent), importer_(db, registry), title_(family->windowTitle()),
      referenceLength_(family->referenceLength()),
      control_(std::make_unique<RemoteControl>(std::move(family), importer_)),
      status_(readOnlyField("status")),
      code_(readOnlyField("code")), climate_(readOnlyField("climate")),
      reference_(new QLineEdit(this)), testNumber_(readOnlyField("testNumber")),
      downloadStatus_(readOnlyField("downloadStatus")), progress_(new QProgressBar(this)),
      access_(access), timer_(new QTimer(this)) {
    setWindowTitle(title_);
    // Closing the window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    reference_->setObjectName(QStringLiteral("reference"));
    reference_->setMaxLength(referenceLength_);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    // Gives the result field room for about 24 wide characters.
    code_->setMinimumWidth(code_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);

    // The family's controls decide which optional widgets are created; the rest stay null.
    const RemoteFamily::Controls offered = control_->controls();
    auto* referenceRow = new QHBoxLayout;
    referenceRow->addWidget(reference_, 1);
    if (offered.applyReference) {
        apply_ = actionButton(tr("&Apply"), "apply", RemoteAction::Apply);
        // Enter in the reference field clicks Apply, which sends the typed text and then the Apply
        // request.
        connect(reference_, &QLineEdit::returnPressed, apply_, &QPushButton::click);
        referenceRow->addWidget(apply_);
    } else {
        // Shown as the instrument keeps it; its settings change it.
        reference_->setReadOnly(true);
        // Without focus, Tab skips the read-only reference field.
        reference_->setFocusPolicy(Qt::NoFocus);
    }

    auto* test = new QGroupBox(tr("Test"), this);
    auto* form = new QFormLayout(test);
    form->addRow(tr("Status:"), status_);
    form->addRow(tr("Progress:"), progress_);
    form->addRow(tr("Result:"), code_);
    form->addRow(tr("Climate:"), climate_);
    if (offered.testType) {
        testType_ = readOnlyField("testType");
        form->addRow(tr("Test type:"), testType_);
    }
    // The label depends on whether the family reports the next test number or the current one.
    form->addRow(offered.nextTestNumber ? tr("Next test number:") : tr("Test number:"), testNumber_);
    auto* referenceLabel = new QLabel(tr("Test &reference:"), this);
    referenceLabel->setBuddy(reference_);
    form->addRow(referenceLabel, referenceRow);
    auto* testButtons = new QHBoxLayout;
    if (offered.alarm) {
        alarm_ = new QLabel(this);
        alarm_->setObjectName(QStringLiteral("alarm"));
        testButtons->addWidget(alarm_);
        // alarmShown_ starts empty, so this first call always draws the icon for "no alarm".
        showAlarm(false);
    }
    testButtons->addStretch();
    start_ = actionButton(tr("&Start"), "start", RemoteAction::Start);
    stop_ = actionButton(tr("S&top"), "stop", RemoteAction::Stop);
    testButtons->addWidget(start_);
    testButtons->addWidget(stop_);
    if (offered.flush) {
        flush_ = actionButton(tr("&Flush"), "flush", RemoteAction::Flush);
        testButtons->addWidget(flush_);
    }
    form->addRow(testButtons);

    auto* log = new QGroupBox(tr("Log"), this);
    auto* logForm = new QFormLayout(log);
    logForm->addRow(tr("Download:"), downloadStatus_);
    auto* logButtons = new QHBoxLayout;
    logButtons->addStretch();
    if (offered.wholeLogOnly) {
        // The log has no new part: one download takes all of it.
        downloadAll_ = actionButton(tr("&Transfer Log"), "transferLog", RemoteAction::DownloadAll);
    } else {
        // Only in this branch does downloadNew_ exist; otherwise it stays null and refresh skips
        // it.
        downloadNew_ = actionButton(tr("Download &New"), "downloadNew", RemoteAction::DownloadNew);
        downloadAll_ = actionButton(tr("Download A&ll"), "downloadAll", RemoteAction::DownloadAll);
        logButtons->addWidget(downloadNew_);
    }
    logButtons->addWidget(downloadAll_);
    erase_ = actionButton(tr("&Erase Log..."), "eraseLog", RemoteAction::EraseLog);
    logButtons->addWidget(erase_);
    logForm->addRow(logButtons);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    settings_ = buttons->addButton(tr("Se&ttings..."), QDialogButtonBox::ActionRole);
    settings_->setObjectName(QStringLiteral("settings"));
    // Enter never presses Settings; the Close button is the default.
    settings_->setAutoDefault(false);
    if (!control_->offersSettings())
        settings_->setToolTip(builtinText(Str::SettingsNotAvailable));
    connect(settings_, &QPushButton::clicked, this, &RemoteControlDlg::editSettings);
    // The System Settings button and its signal exist only when both the family offers system
    // settings and an access object was given.
    if (control_->offersSystemSettings() && access_) {
        systemSettings_ = buttons->addButton(tr("S&ystem Settings..."), QDialogButtonBox::ActionRole);
        systemSettings_->setObjectName(QStringLiteral("systemSettings"));
        systemSettings_->setAutoDefault(false);
        connect(systemSettings_, &QPushButton::clicked, this, &RemoteControlDlg::editSystemSettings);
        // Shown from the moment access is granted, also while the window is open.
        connect(access_, &CalibrationAccess::grantedChanged, this, &RemoteControlDlg::showSystemSettings);
        // Sets the button's visibility to the access state at opening.
        showSystemSettings();
    }
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    // Close or Escape closes the window, which then deletes itself.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(test);
    layout->addWidget(log);
    layout->addWidget(buttons);
    if (apply_)
        setTabOrder(reference_, apply_);

    // The controller asks its questions through this modal Yes/No box. No is the default, and only
    // Yes returns true.
    control_->setConfirm([this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No)
            == QMessageBox::Yes;
    });
    connect(timer_, &QTimer::timeout, this, &RemoteControlDlg::onTick);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->start(100);
    // Fills the widgets once before the first tick, 100 ms later.
    refresh();
}

RemoteControlDlg::~RemoteControlDlg() = default;

// Read-only fields take no focus, so Tab passes only through the fields the user can edit.
QLineEdit* RemoteControlDlg::readOnlyField(const char* name) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1StringView(name));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

QPushButton* RemoteControlDlg::actionButton(const QString& text, const char* name, RemoteAction action) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1StringView(name));
    button->setAutoDefault(false);
    // Apply sends the reference text first, so the request that follows uses what is typed.
    connect(button, &QPushButton::clicked, this, [this, action] {
        if (action == RemoteAction::Apply)
            control_->setTestReference(reference_->text());
        control_->request(action);
    });
    return button;
}

void RemoteControlDlg::editSettings() {
    const auto model = control_->userSettings();
    // A null model opens nothing.
    if (!model)
        return;
    // The dialog works on its own copy of the settings; the ticks stay out
    // until its OK has written them.
    timer_->stop();
    SettingsDlg::edit(*model, UserDialog, this);
    // start() without an argument keeps the 100 ms interval set in the constructor.
    timer_->start();
}

void RemoteControlDlg::editSystemSettings() {
    if (!access_)
        return;
    timer_->stop();
    // The callback shows the system settings dialog on the model and returns true only on OK. Each
    // message the controller returns is shown as a warning.
    const QStringList told = control_->editSystemSettings(*access_, [this](SettingsModel& model) {
        SettingsDlg dlg(model, SettingsLayouts::forModel(model, SystemDialog), false, this);
        return dlg.exec() == QDialog::Accepted;
    });
    for (const QString& message : told)
        QMessageBox::warning(this, windowTitle(), message);
    timer_->start();
}

void RemoteControlDlg::showSystemSettings() {
    // access_ is a QPointer, so it becomes null if the access object is destroyed, and the button
    // is then hidden.
    systemSettings_->setVisible(access_ && access_->granted());
}

void RemoteControlDlg::onTick() {
    control_->tick();
    refresh();
    // A message box lets the timer through; the controller's busy guard
    // keeps those ticks out, and the next message waits for this one.
    timer_->stop();
    // Shows the queued messages one at a time, each modal, until takeMessage returns empty.
    while (const auto message = control_->takeMessage())
        QMessageBox::information(this, windowTitle(), *message);
    timer_->start();
}

void RemoteControlDlg::refresh() {
    const RemoteControl::Display& d = control_->display();
    status_->setText(d.status);
    code_->setText(d.code);
    climate_->setText(d.climate);
    // While disconnected, the test number, progress and test type are blanked rather than showing
    // values from the Display.
    testNumber_->setText(d.connected ? QString::number(d.testNumber) : QString());
    downloadStatus_->setText(d.downloadStatus);
    progress_->setValue(d.connected ? d.progress : 0);
    if (testType_)
        testType_->setText(d.connected ? d.testType : QString());
    if (alarm_) {
        alarm_->setVisible(d.connected);
        showAlarm(d.alarm);
    }
    if (!apply_) {
        // Only shown: it follows the instrument.
        if (d.connected)
            reference_->setText(control_->instrumentTestReference());
    } else {
        // With Apply, the instrument's reference is copied once, at the first connected refresh,
        // so later ticks do not overwrite what the user is typing.
        if (d.connected && !referenceShown_) {
            reference_->setText(control_->instrumentTestReference());
            referenceShown_ = true;
        }
        reference_->setEnabled(d.referenceEditable);
        apply_->setEnabled(d.referenceEditable);
    }
    start_->setEnabled(d.startEnabled);
    stop_->setEnabled(d.stopEnabled);
    if (flush_)
        flush_->setEnabled(d.serviceEnabled);
    settings_->setEnabled(d.connected && control_->offersSettings());
    if (systemSettings_)
        systemSettings_->setEnabled(d.connected);
    // Log buttons not created for this family are null and skipped. The rest show while a download
    // is offered or while disconnected. They are enabled only when connected, not downloading and
    // with service enabled.
    for (QPushButton* b : {downloadNew_, downloadAll_, erase_}) {
        if (!b)
            continue;
        b->setVisible(d.downloadOffered || !d.connected);
        b->setEnabled(d.connected && !d.downloading && d.serviceEnabled);
    }
}

void RemoteControlDlg::showAlarm(bool raised) {
    // Redraws only on a change; the empty optional makes the first call always pass.
    if (alarmShown_ == raised)
        return;
    alarmShown_ = raised;
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    alarm_->setPixmap(commandIcon(raised ? QStringLiteral("alarm-raised") : QStringLiteral("alarm-clear"))
                          .pixmap(size, size));
    alarm_->setToolTip(raised ? tr("The instrument raises its alarm") : tr("No alarm"));
    // The accessible name follows the tooltip, so the icon's meaning is also available without the
    // picture.
    alarm_->setAccessibleName(alarm_->toolTip());
}

} // namespace corvane::gui
