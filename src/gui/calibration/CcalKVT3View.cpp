/*
 * Builds the KVT3 calibration dialog around the shared CcalView and copies the kvt3mb k_ and
 * cal_'s document into its fields. The view calls refresh on each refreshed signal, and refresh
 * fills the form, the title and a two-row live table of thresholds and counts. The
 * custom-distribution and bottled checkboxes write into the shared rig record and announce the
 * change. The rig's changed signal then brings this window's checkboxes back in line through
 * showDistributionChoice. The settings and custom-count dialogs run inside betweenTicks so they
 * never overlap the procedure's tick.
 */
#include "calibration/CcalKVT3View.h"

#include "calibration/CcalView.h"
#include "calibration/Kvt3CalibrationFile.h"
#include "calibration/SharedRig.h"
#include "calibration/dlgCustomDistribution.h"
#include "frame/ThemeIcon.h"
#include "instruments/kvt3mb.h"
#include "instsettings/Kvt3Settings.h"
#include "settings/SettingsDlg.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace corvane::gui {

namespace {

using K = cal::Kvt3Calibration;

// Bit 12 of the result flags: the result raises the instrument's alarm.
constexpr unsigned alarmFlag = 1u << 12;

// Only sequences 0 to 2 have a text; any other value gives an empty string.
QString testTypeText(unsigned sequence) {
    switch (sequence) {
    case 0:
        return builtinText(Str::CalibrationTestTypeNormal);
    case 1:
        return builtinText(Str::CalibrationTestTypeContinuous);
    case 2:
        return builtinText(Str::CalibrationTestTypeBottle);
    default:
        return QString(); // the noise measurement has no text
    }
}

QString revisionText(unsigned revision) {
    // Splits the revision into thousands and remainder, so 2015 shows as "2.15".
    return printfFormat(QStringLiteral("%d.%d"), {revision / 1000, revision % 1000});
}

QString dateText(const cal::CalibrationHeader& header) {
    return cal::CalibrationHeader::fromOleDate(header.date_).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Eight channel columns labelled by particle size, a 200-pixel name column and 65-pixel channel
// columns, plus four labels for the rig group.
CcalView::Family kvt3Family() {
    CcalView::Family f;
    f.channels = {QStringLiteral("4um"),  QStringLiteral("6um"),  QStringLiteral("14um"), QStringLiteral("21um"),
                  QStringLiteral("25um"), QStringLiteral("38um"), QStringLiteral("50um"), QStringLiteral("70um")};
    f.nameWidth = 200;
    f.channelWidth = 65;
    f.rig = {QObject::tr("Calibration Rig (all running calibrations)"), QObject::tr("&Fluid Distance"),
             QObject::tr("Final F&luid Level"), QObject::tr("Rig Cleanliness Count")};
    f.applyEvent = K::Apply;
    f.stopEvent = K::Stop;
    f.applyAnnounces = true; // Apply makes the reference counts every window uses
    return f;
}

} // namespace

// The kvt3mb wraps the Connect dialog's connection, and cal_ shares it with the rig record. shown_
// is stamped with the clock's time, so the date field shows something before any calibration
// completes.
CcalKVT3View::CcalKVT3View(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db,
                           DocumentRegistry* registry, QWidget* parent, const cal::CalibrationClock& clock)
    : QDialog(parent), k_(std::make_shared<kvt3mb>(std::move(connection))), cal_(k_, rig.record(), clock),
      shown_(cal::CalibrationHeader::madeAt(clock.now())),
      view_(new CcalView(cal_, rig, db, registry, kvt3Family(), this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowTitle(builtinText(Str::Kvt3CalibrationTitle));
    rig.load();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setForm(makeForm());
    // The state text is taken from the instrument on every call; nothing is kept between calls.
    view_->setStateText([this] { return k_->statusText(); });
    // The file keeps the header alone; the instrument keeps the rest, so
    // closing never asks to save.
    fileMenu_ = &view_->setDocument(
        {builtinText(Str::Kvt3CalibrationTitle), builtinText(Str::Kvt3CalibrationFiles),
         cal::Kvt3CalibrationFile::extension, [this] { return cal::CalibrationFile::bytes(header()); },
         [this] { return document().exportText(cal_.instrument(), view_->rig().record()); },
         [] { return cal::CalibrationExport::kvtChoice(); }, false});
    connect(view_, &CcalView::refreshed, this, &CcalKVT3View::refresh);
    // Each changed signal of the rig resets the distribution checkboxes, and the call below does
    // the same once at opening.
    connect(&rig, &SharedRig::changed, this, &CcalKVT3View::showDistributionChoice);
    showDistributionChoice();
    refresh();
}

CcalKVT3View::~CcalKVT3View() = default;

// Builds the form and keeps every field that refresh writes as a member, so it must run before the
// first refresh.
QWidget* CcalKVT3View::makeForm() {
    auto* form = new QWidget(this);
    const auto field = [form](const char* name) { return CcalView::readOnlyField(name, form); };
    revision_ = field("revision");
    serial_ = field("serial");
    date_ = field("date");
    reference_ = field("reference");
    testNumber_ = field("testNumber");
    testType_ = field("testType");
    code_ = field("code");
    climate_ = field("climate");
    led_ = field("led");
    pumpCurrent_ = field("pumpCurrent");
    emptying_ = field("emptying");
    sampling_ = field("sampling");
    source_ = field("source");
    noise_ = field("noise");
    alarm_ = new QLabel(form);
    alarm_->setObjectName(QStringLiteral("alarm"));
    progress_ = new QProgressBar(form);
    progress_->setObjectName(QStringLiteral("progress"));
    // The bar runs from 0 to 1000, the scale refresh copies k_->progress in at; 500 fills half the
    // bar.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);

    auto* instrument = new QGroupBox(tr("Instrument"), form);
    auto* grid = new QGridLayout(instrument);
    auto* left = new QFormLayout;
    left->addRow(tr("Revision:"), revision_);
    left->addRow(tr("Serial Number:"), serial_);
    left->addRow(tr("Date"), date_);
    left->addRow(tr("Test Reference:"), reference_);
    left->addRow(tr("Next Test Number:"), testNumber_);
    left->addRow(tr("Test Type:"), testType_);
    auto* right = new QFormLayout;
    right->addRow(tr("LED (nA)"), led_);
    right->addRow(tr("Pump Current (mA)"), pumpCurrent_);
    right->addRow(tr("Emptying"), emptying_);
    right->addRow(tr("Sampling"), sampling_);
    right->addRow(tr("Source"), source_);
    right->addRow(tr("Noise"), noise_);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    auto* result = new QHBoxLayout;
    result->addWidget(alarm_);
    result->addWidget(code_, 2);
    result->addWidget(climate_, 1);
    grid->addLayout(result, 1, 0, 1, 2);
    grid->addWidget(progress_, 2, 0, 1, 2);

    // eventButton ties each button to an event for the procedure. testStart_ and flush_ are kept
    // because showStateButtons changes them.
    testStart_ = view_->eventButton(tr("TEST &START"), "testStart", K::TestStart, form);
    QPushButton* stop = view_->eventButton(tr("S&TOP"), "stop", K::Stop, form);
    flush_ = view_->eventButton(tr("&FLUSH"), "flush", K::Flush, form);
    QPushButton* calStart = view_->eventButton(tr("&CAL START"), "calStart", K::CalStart, form);
    QPushButton* noise = view_->eventButton(tr("MEASURE &NOISE"), "measureNoise", K::MeasureNoise, form);
    QPushButton* clean = view_->eventButton(tr("C&HECK CLEAN"), "checkClean", K::CheckClean, form);
    auto* system = new QPushButton(tr("S&ystem Settings..."), form);
    system->setObjectName(QStringLiteral("systemSettings"));
    auto* user = new QPushButton(tr("&User Settings..."), form);
    user->setObjectName(QStringLiteral("userSettings"));
    connect(system, &QPushButton::clicked, this, [this] { editSettings(SystemDialog); });
    connect(user, &QPushButton::clicked, this, [this] { editSettings(UserDialog); });
    auto* buttons = new QGridLayout;
    buttons->addWidget(testStart_, 0, 0);
    buttons->addWidget(stop, 0, 1);
    buttons->addWidget(flush_, 0, 2);
    buttons->addWidget(system, 0, 3);
    buttons->addWidget(calStart, 1, 0);
    buttons->addWidget(noise, 1, 1);
    buttons->addWidget(clean, 1, 2);
    buttons->addWidget(user, 1, 3);

    // Whether Enter Data and Bottled can be used follows the custom checkbox, through
    // showDistributionChoice.
    custom_ = new QCheckBox(tr("Custom &Distribution"), form);
    custom_->setObjectName(QStringLiteral("customDistribution"));
    enterData_ = new QPushButton(tr("&Enter Data..."), form);
    enterData_->setObjectName(QStringLiteral("enterData"));
    bottled_ = new QCheckBox(tr("&Bottled Reference Fluid"), form);
    bottled_->setObjectName(QStringLiteral("bottled"));
    connect(custom_, &QCheckBox::clicked, this, &CcalKVT3View::chooseCustom);
    connect(bottled_, &QCheckBox::clicked, this, &CcalKVT3View::chooseBottled);
    connect(enterData_, &QPushButton::clicked, this, &CcalKVT3View::enterCustomCounts);
    auto* reference = new QHBoxLayout;
    reference->addWidget(custom_);
    reference->addWidget(enterData_);
    reference->addWidget(bottled_);
    reference->addStretch();

    live_ = view_->channelList("live", form, 200, 65);
    // At most five font heights tall, room for the header and the two rows.
    live_->setMaximumHeight(live_->fontMetrics().height() * 5);
    live_->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(instrument);
    layout->addLayout(buttons);
    layout->addLayout(reference);
    layout->addWidget(live_);
    layout->addStretch();
    // testStart_ and flush_ are left out here; showStateButtons handles them.
    view_->addConnectedOnly({stop, progress_, reference_, testNumber_, testType_, system, user, live_, led_,
                             pumpCurrent_, revision_, alarm_, noise, clean});
    // Tab follows the button grid row by row, including column 3, and then the reference-fluid
    // controls.
    setTabOrder(testStart_, stop);
    setTabOrder(stop, flush_);
    setTabOrder(flush_, system);
    setTabOrder(system, calStart);
    setTabOrder(calStart, noise);
    setTabOrder(noise, clean);
    setTabOrder(clean, user);
    setTabOrder(user, custom_);
    setTabOrder(custom_, enterData_);
    setTabOrder(enterData_, bottled_);
    return form;
}

std::optional<QString> CcalKVT3View::fileFault(const QString& path) {
    // Only the header is loaded; when none comes back, the load's error text is returned.
    const cal::Kvt3CalibrationFile::Loaded loaded = cal::Kvt3CalibrationFile::load(path);
    return loaded.header ? std::nullopt : std::optional<QString>(loaded.error);
}

void CcalKVT3View::takeFile(const QString& path) {
    // A file whose header loads becomes shown_ and is recorded in the file menu. The window
    // refreshes whether or not it loaded, and nothing is written to the instrument.
    if (const auto header = cal::Kvt3CalibrationFile::load(path).header) {
        shown_ = *header;
        fileMenu_->opened(path, cal::CalibrationFile::bytes(shown_));
    }
    refresh();
}

cal::CalibrationHeader CcalKVT3View::header() const {
    return cal_.document().header.completedOr(shown_);
}

cal::Kvt3CalibrationDocument CcalKVT3View::document() const {
    // A copy of the procedure's document with the header from header(), used for the export text.
    cal::Kvt3CalibrationDocument d = cal_.document();
    d.header = header();
    return d;
}

void CcalKVT3View::done(int result) {
    // When closeWindow refuses, the dialog stays open.
    if (!view_->closeWindow())
        return;
    QDialog::done(result);
}

void CcalKVT3View::showStateButtons(bool connected) {
    // While disconnected, both buttons are off. While connected, state 1 turns both on, states 0,
    // 2 and 5 turn both off, and state 6 turns off Flush only.
    if (!connected) {
        testStart_->setEnabled(false);
        flush_->setEnabled(false);
        return;
    }
    // The instrument's state decides; the states not named leave the
    // buttons as they were.
    switch (k_->state) {
    case 1:
        testStart_->setEnabled(true);
        flush_->setEnabled(true);
        break;
    case 0:
    case 2:
    case 5:
        testStart_->setEnabled(false);
        flush_->setEnabled(false);
        break;
    case 6:
        flush_->setEnabled(false);
        break;
    default:
        break;
    }
}

void CcalKVT3View::refresh() {
    const bool up = view_->connected();
    const cal::Kvt3CalibrationDocument& v = cal_.document();
    // The date of the calibration once one completed, else of the window.
    date_->setText(dateText(header()));
    // Source and noise come from the document, so they are filled even while disconnected; a NaN
    // no-noise threshold shows as empty.
    source_->setText(QString::number(v.led_level, 'g', 6));
    noise_->setText(std::isnan(v.no_noise_threshold) ? QString() : QString::number(v.no_noise_threshold, 'g', 6));
    showStateButtons(up);
    const bool custom = view_->rig().record().use_custom_distribution;
    // With a custom distribution set in the rig record, the rig group's readings are disabled.
    view_->rigGroup()->setReadingsEnabled(!custom);
    if (!up) {
        setWindowTitle(builtinText(Str::Kvt3CalibrationTitle));
        return;
    }
    setWindowTitle(printfFormat(builtinText(Str::CalibrationTitleWithState),
                                {builtinText(Str::Kvt3CalibrationTitle), qlonglong(k_->serial_number),
                                 k_->statusText()}));
    // Everything from here on reads k_ and so only runs while connected.
    progress_->setValue(k_->progress);
    revision_->setText(revisionText(k_->firmware_revision));
    serial_->setText(QString::number(k_->serial_number));
    reference_->setText(QString::fromLatin1(k_->test_reference));
    testNumber_->setText(QString::number(k_->test_number));
    testType_->setText(testTypeText(k_->test_sequence));
    code_->setText(cal_.codeLine());
    climate_->setText(cal_.climateLine());
    // The climate line shows only when the option flags include the water sensor.
    climate_->setVisible((k_->option_flags & kvt3::WaterSensor) != 0);
    led_->setText(QString::number(k_->led_photocurrent_na));
    pumpCurrent_->setText(QString::number(k_->pump_current_ma));
    emptying_->setText(QString::number(k_->pump_current_emptying_ma));
    sampling_->setText(QString::number(k_->pump_current_sampling_ma));
    // alarmFlag is 4096. Result flags of 4096 or 4097 show the raised icon, and 2048 shows the
    // clear one.
    const bool raised = (k_->result_flags & alarmFlag) != 0;
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    alarm_->setPixmap(commandIcon(raised ? QStringLiteral("alarm-raised") : QStringLiteral("alarm-clear"))
                          .pixmap(size, size));

    live_->clear();
    QStringList thresholds;
    QStringList counts;
    // counts is read at the same indices as threshold, so each column pairs a channel's threshold
    // with its count.
    for (std::size_t i = 0; i < k_->threshold.size(); ++i) {
        thresholds << QString::number(k_->threshold[i]);
        counts << QString::number(k_->counts[i]);
    }
    CcalView::addRow(live_, tr("Thresholds"), thresholds);
    CcalView::addRow(live_, tr("Counts"), counts);
}

void CcalKVT3View::showDistributionChoice() {
    // Enter Data and Bottled can be used only while a custom distribution is chosen.
    const cal::RigParameters& r = view_->rig().record();
    custom_->setChecked(r.use_custom_distribution);
    bottled_->setChecked(r.bottled_reference_fluid);
    enterData_->setEnabled(r.use_custom_distribution);
    bottled_->setEnabled(r.use_custom_distribution);
}

void CcalKVT3View::chooseCustom(bool custom) {
    // Writes the choice into the shared record and lets the rig group reread its readings before
    // the change is announced.
    cal::RigParameters& r = view_->rig().record();
    r.use_custom_distribution = custom;
    view_->rigGroup()->readReadings();
    view_->rig().announce();
}

void CcalKVT3View::chooseBottled(bool bottled) {
    view_->rig().record().bottled_reference_fluid = bottled;
    view_->rigGroup()->readReadings();
    view_->rig().announce();
}

void CcalKVT3View::enterCustomCounts() {
    // On Cancel nothing changes. On OK the procedure is told the counts were entered, and the rig
    // change is announced.
    view_->betweenTicks([this] {
        dlgCustomDistribution dlg(view_->rig().record(), this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        cal_.customCountsEntered();
        view_->rig().announce();
    });
}

void CcalKVT3View::editSettings(unsigned dialog) {
    // The instrument is read first so the dialog shows current values; only LinkLost is caught
    // here.
    view_->betweenTicks([this, dialog] {
        try {
            k_->sync(Instrument::Read);
            Kvt3Settings model(*k_, dialog);
            SettingsDlg::edit(model, dialog, this);
        } catch (const LinkLost&) {
            // The connection watch of the next tick tells.
        }
    });
}

} // namespace corvane::gui
