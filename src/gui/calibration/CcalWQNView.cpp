/*
 * Shows and drives a WQN unit's calibration in a dialog that owns the unit's wqnmb, built on the
 * given connection, and the WqnCalibration procedure running on it. The procedure runs inside a
 * CcalView, whose timer ticks it and then emits refreshed, and refresh here copies the unit's
 * values into the form. Buttons post events for the procedure's next tick, while presets and the
 * settings dialogs run through betweenTicks so the timer waits for them. A file given to takeFile
 * is held until the first refresh that has the unit read, then written once. Closing goes through
 * CcalView::closeWindow, which may keep the dialog open.
 */
#include "calibration/CcalWQNView.h"

#include "calibration/CalibrationWriteBack.h"
#include "calibration/CcalView.h"
#include "calibration/ConfirmedWrite.h"
#include "calibration/RhSensorCalibration.h"
#include "calibration/SharedRig.h"
#include "instruments/ServiceAccess.h"
#include "instruments/wqnmb.h"
#include "instsettings/WqnSettings.h"
#include "settings/SettingsDlg.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace corvane::gui {

namespace {

using W = cal::WqnCalibration;

// What the unit offers, by `supports` and its factory options.
enum Feature : int { Log = 3, Relays = 10, InputTest = 12, Water = 13, CurrentLoop = 14, RhCalibration = 26 };
// Bits of wqnmb::factory_options; a feature counts only when `supports` and its option bit are
// both true (showFeatures).
enum FactoryOption : unsigned { LogOption = 1u << 0, WaterOption = 1u << 1, RelaysOption = 1u << 2,
                                CurrentLoopOption = 1u << 8 };

// Six significant digits: 1234567.0 shows as "1.23457e+06" and 0.5 shows as "0.5".
QString number(double value) { return QString::number(value, 'g', 6); }

// The unit's clock and the calibration dates: local time, nothing for 0
// and for the mark of a date never set.
QString dateText(std::int64_t secondsSince1970) {
    // Both marks give an empty field rather than a date near 1970.
    if (secondsSince1970 == 0 || secondsSince1970 == 0x80000000LL)
        return QString();
    return QDateTime::fromSecsSinceEpoch(secondsSince1970).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Eight channel columns at 75 px each; the rig's fourth label is empty and applyAnnounces stays
// false.
CcalView::Family wqnFamily() {
    CcalView::Family f;
    f.channels = {QStringLiteral("4um"),  QStringLiteral("6um"),  QStringLiteral("14um"), QStringLiteral("21um"),
                  QStringLiteral("25um"), QStringLiteral("38um"), QStringLiteral("50um"), QStringLiteral("70um")};
    f.nameWidth = 200;
    f.channelWidth = 75;
    f.rig = {QObject::tr("Calibration Rig"), QObject::tr("&Fluid Distance / or Volume"),
             QObject::tr("Final F&luid Level (mm) or volume"), QString()};
    f.applyEvent = W::Apply;
    f.stopEvent = W::Stop;
    return f;
}

// The item is created under `group`, which owns it. The description goes on both columns, so
// hovering either the name or the value shows it.
QTreeWidgetItem* addProperty(QTreeWidgetItem* group, const QString& name, const QString& value,
                          const QString& description) {
    auto* item = new QTreeWidgetItem(group, {name, value});
    item->setToolTip(0, description);
    item->setToolTip(1, description);
    return item;
}

} // namespace

// Members are built in declaration order: w_ exists before cal_ takes it, and view_ is built last,
// after cal_, because it ticks that procedure.
CcalWQNView::CcalWQNView(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db,
                         DocumentRegistry* registry, QWidget* parent, const cal::CalibrationClock& clock)
    : QDialog(parent), w_(std::make_shared<wqnmb>(std::move(connection))), clock_(clock),
      cal_(w_, rig.record(), clock), shown_(cal::CalibrationHeader::madeAt(clock.now())),
      view_(new CcalView(cal_, rig, db, registry, wqnFamily(), this)) {
    // The dialog deletes itself once it closes, so nothing may keep a pointer to it past close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowTitle(builtinText(Str::WqnCalibrationTitle));
    rig.load();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // makeForm calls view_->eventButton and channelList, so it can only run once view_ exists.
    view_->setForm(makeForm());
    view_->setStateText([this] { return w_->statusText(); });
    // Save takes its bytes from document() at the moment of saving, so they carry header() as it
    // is then; the export choice uses the unit's serial number and today's date.
    fileMenu_ = &view_->setDocument(
        {builtinText(Str::WqnCalibrationTitle), builtinText(Str::WqnCalibrationFiles),
         cal::WqnCalibrationDocument::extension, [this] { return cal::CalibrationFile::documentBytes(document()); },
         [this] { return document().exportText(view_->rig().record()); },
         [this] {
             return cal::CalibrationExport::wqnChoice(static_cast<qint32>(w_->serial_number), clock_.now().date());
         },
         true});
    connect(view_, &CcalView::refreshed, this, &CcalWQNView::refresh);
    // One refresh before the first tick fills the date and no-noise fields and sets the title.
    refresh();
}

CcalWQNView::~CcalWQNView() = default;

// Builds the form and keeps every field. unitForm_ and measuredForm_ are kept so that showFeatures
// can hide whole rows, label included.
QWidget* CcalWQNView::makeForm() {
    auto* form = new QWidget(this);
    const auto field = [form](const char* name) { return CcalView::readOnlyField(name, form); };
    reference_ = field("reference");
    testNumber_ = field("testNumber");
    serial_ = field("serial");
    firmware_ = field("firmware");
    deviceTime_ = field("deviceTime");
    calibrationDate_ = field("calibrationDate");
    code_ = field("code");
    climate_ = field("climate");
    photocurrent_ = field("photocurrent");
    unitNoNoise_ = field("unitNoNoise");
    flow_ = field("flow");
    analogA_ = field("analogA");
    analogB_ = field("analogB");
    ledDrive_ = field("ledDrive");
    noNoise_ = field("noNoise");
    progress_ = new QProgressBar(form);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);

    auto* unit = new QGroupBox(tr("Unit"), form);
    auto* grid = new QGridLayout(unit);
    auto* left = unitForm_ = new QFormLayout;
    left->addRow(tr("Serial Number"), serial_);
    left->addRow(tr("Firmware"), firmware_);
    left->addRow(tr("Test Reference"), reference_);
    left->addRow(tr("Test Number:"), testNumber_);
    left->addRow(tr("Device Time"), deviceTime_);
    left->addRow(tr("Calibration Date"), calibrationDate_);
    auto* right = measuredForm_ = new QFormLayout;
    right->addRow(tr("Photocurrent (nA)"), photocurrent_);
    right->addRow(tr("No Noise Threshold"), unitNoNoise_);
    right->addRow(tr("Flow (ml/min)"), flow_);
    right->addRow(tr("LED Drive"), ledDrive_);
    right->addRow(tr("Analog Input A"), analogA_);
    right->addRow(tr("Analog Input B"), analogB_);
    right->addRow(tr("Measured No Noise"), noNoise_);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addWidget(code_, 1, 0);
    grid->addWidget(climate_, 1, 1);
    grid->addWidget(progress_, 2, 0, 1, 2);

    // Each event button posts its event, which WqnCalibration handles on its next tick, not at the
    // click.
    QPushButton* calStart = view_->eventButton(tr("&CAL START"), "calStart", W::CalStart, form);
    QPushButton* stop = view_->eventButton(tr("S&TOP"), "stop", W::Stop, form);
    QPushButton* perform = view_->eventButton(tr("&Perform Test"), "performTest", W::PerformTest, form);
    QPushButton* noise = view_->eventButton(tr("MEASURE &NOISE"), "measureNoise", W::MeasureNoise, form);
    QPushButton* clean = view_->eventButton(tr("C&HECK CLEAN"), "checkClean", W::CheckClean, form);
    // Kept as members because showFeatures shows or hides them by the unit's features.
    output1_ = view_->eventButton(tr("OP&1"), "output1", W::Output1On, form);
    output2_ = view_->eventButton(tr("OP&2"), "output2", W::Output2On, form);
    input_ = view_->eventButton(tr("&IP"), "input", W::InputTest, form);
    QPushButton* timedOn = view_->eventButton(tr("TM_&ON"), "timedOn", W::TimedOutputOn, form);
    QPushButton* timedOff = view_->eventButton(tr("TM_O&FF"), "timedOff", W::TimedOutputOff, form);
    setTime_ = view_->eventButton(tr("Set Ti&me"), "setTime", W::SetTime, form);
    auto* system = new QPushButton(tr("S&ystem Settings..."), form);
    system->setObjectName(QStringLiteral("systemSettings"));
    auto* user = new QPushButton(tr("&User Settings..."), form);
    user->setObjectName(QStringLiteral("userSettings"));
    connect(system, &QPushButton::clicked, this, [this] { editSettings(SystemDialog); });
    // The user button opens the user and comms pages together; only the system button sets the
    // access code first (editSettings).
    connect(user, &QPushButton::clicked, this, [this] { editSettings(UserDialog | CommsDialog); });
    presets_ = new QComboBox(form);
    presets_->setObjectName(QStringLiteral("presets"));
    // Entry 0 is the "choose" prompt and entries 1 to 4 are the presets, which is the range
    // applyPreset accepts.
    for (const Str text : {Str::WqnChoosePreset, Str::WqnPresetOrvelHwu, Str::WqnPresetOrvelTarn, Str::WqnPresetKessby,
                           Str::WqnPresetDruma})
        presets_->addItem(builtinText(text));
    // activated fires only on a user's choice, even of the same entry, so applyPreset's reset to
    // entry 0 does not call it again.
    connect(presets_, &QComboBox::activated, this, &CcalWQNView::applyPreset);

    auto* buttons = new QGridLayout;
    buttons->addWidget(calStart, 0, 0);
    buttons->addWidget(stop, 0, 1);
    buttons->addWidget(perform, 0, 2);
    buttons->addWidget(system, 0, 3);
    buttons->addWidget(noise, 1, 0);
    buttons->addWidget(clean, 1, 1);
    buttons->addWidget(setTime_, 1, 2);
    buttons->addWidget(user, 1, 3);
    auto* outputs = new QHBoxLayout;
    for (QPushButton* b : {output1_, output2_, input_, timedOn, timedOff})
        outputs->addWidget(b);
    outputs->addWidget(presets_, 1);

    live_ = view_->channelList("live", form, 60, 60);
    // Four text lines tall: the header and one Count row fit. NoFocus keeps Tab and Enter off the
    // list.
    live_->setMaximumHeight(live_->fontMetrics().height() * 4);
    live_->setFocusPolicy(Qt::NoFocus);
    parameters_ = new QTreeWidget(form);
    parameters_->setObjectName(QStringLiteral("parameters"));
    parameters_->setHeaderLabels({tr("Parameter"), tr("Value")});
    parameters_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    parameters_->setMinimumWidth(parameters_->fontMetrics().averageCharWidth() * 44);

    auto* side = new QHBoxLayout;
    auto* main = new QVBoxLayout;
    main->addWidget(unit);
    main->addLayout(buttons);
    main->addLayout(outputs);
    main->addWidget(live_);
    main->addStretch();
    // The main column and the parameter grid share the width 3:2.
    side->addLayout(main, 3);
    side->addWidget(parameters_, 2);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(side);

    // code_, noNoise_ and live_ are left out, so they stay enabled while the unit is down: code_
    // then shows the disconnected text, and noNoise_ comes from the document.
    view_->addConnectedOnly({calStart, system, user, deviceTime_, progress_, perform, reference_, testNumber_,
                             unitNoNoise_, photocurrent_, flow_, clean, serial_, firmware_, timedOn, timedOff,
                             noise, parameters_, climate_, output1_, output2_, setTime_, calibrationDate_, input_,
                             analogA_, analogB_, presets_, ledDrive_, stop});
    // Tab follows the button grid row by row, then the output row and the presets.
    setTabOrder(calStart, stop);
    setTabOrder(stop, perform);
    setTabOrder(perform, system);
    setTabOrder(system, noise);
    setTabOrder(noise, clean);
    setTabOrder(clean, setTime_);
    setTabOrder(setTime_, user);
    setTabOrder(user, output1_);
    setTabOrder(output1_, output2_);
    setTabOrder(output2_, input_);
    setTabOrder(input_, timedOn);
    setTabOrder(timedOn, timedOff);
    setTabOrder(timedOff, presets_);
    return form;
}

// Returning without QDialog::done keeps the dialog open; accept, reject and Esc all come through
// here.
void CcalWQNView::done(int result) {
    if (!view_->closeWindow())
        return;
    QDialog::done(result);
}

// The water features need RhCalibration as well. The IP button shows when the unit supports
// InputTest alone or has the current loop.
void CcalWQNView::showFeatures() {
    const unsigned options = w_->factory_options;
    const auto has = [&](int feature, unsigned option) { return w_->supports(feature) && (options & option) != 0; };
    const bool log = has(Log, LogOption);
    const bool relays = has(Relays, RelaysOption);
    const bool loop = has(CurrentLoop, CurrentLoopOption);
    const bool water = has(Water, WaterOption) && w_->supports(RhCalibration);
    unitForm_->setRowVisible(deviceTime_, log);
    unitForm_->setRowVisible(calibrationDate_, log);
    setTime_->setVisible(log);
    output1_->setVisible(relays);
    output2_->setVisible(relays);
    input_->setVisible(w_->supports(InputTest) || loop);
    measuredForm_->setRowVisible(analogA_, loop);
    measuredForm_->setRowVisible(analogB_, loop);
    parameters_->setVisible(water);
    climate_->setVisible(water);
}

// The calibration date and the measured no-noise value come from the procedure's document and show
// even while down; everything else needs a connection.
void CcalWQNView::refresh() {
    const bool up = view_->connected();
    const cal::WqnCalibrationDocument& v = cal_.document();
    calibrationDate_->setText(
        cal::CalibrationHeader::fromOleDate(header().date_).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // NaN marks a threshold not yet measured, shown as an empty field.
    noNoise_->setText(std::isnan(v.no_noise_threshold) ? QString() : number(v.no_noise_threshold));
    if (!up) {
        // wasConnected_ is never cleared. After a first connection, every refresh while down
        // rewrites the status line, after the common view has set it, and the code field.
        if (wasConnected_) {
            // The unit stopped answering: said where the result was.
            view_->statusLine()->setText(builtinText(Str::CalibrationLostConnection));
            code_->setText(builtinText(Str::CalibrationDisconnected));
        }
        setWindowTitle(builtinText(Str::WqnCalibrationTitle));
        return;
    }
    wasConnected_ = true;
    setWindowTitle(printfFormat(builtinText(Str::CalibrationTitleWithState),
                                {builtinText(Str::WqnCalibrationTitle), qlonglong(w_->serial_number),
                                 w_->statusText()}));
    showFeatures();
    progress_->setValue(w_->progress);
    reference_->setText(QString::fromLatin1(w_->ref));
    testNumber_->setText(QString::number(w_->test_number));
    serial_->setText(QString::number(w_->serial_number));
    // The revision is split at 1000: 2015 shows "2.15" and 2005 shows "2.5".
    firmware_->setText(printfFormat(QStringLiteral("%d.%d"), {w_->firmware_revision / 1000, w_->firmware_revision % 1000}));
    deviceTime_->setText(dateText(w_->time));
    code_->setText(w_->codeText());
    climate_->setText(w_->climateText());
    photocurrent_->setText(QString::number(w_->led_photocurrent_na));
    unitNoNoise_->setText(QString::number(w_->no_noise_threshold));
    flow_->setText(QString::number(w_->flow_ml_min));
    analogA_->setText(number(w_->analog_a));
    analogB_->setText(number(w_->analog_b));
    ledDrive_->setText(QString::number(w_->source_drive));

    // The live list is rebuilt on every connected refresh, with one Count row of the unit's
    // counts.
    live_->clear();
    QStringList counts;
    for (const std::uint32_t c : w_->counts)
        counts << QString::number(c);
    CcalView::addRow(live_, tr("Count"), counts);
    // parametersShown_ is empty at first, so the first connected refresh always builds the grid;
    // after that it is rebuilt only when the raw RH calibration words change.
    if (parametersShown_ != w_->rh_sensor_calibration)
        showParameters();
    // Reached only while connected, because of the early return above, so the file waits until the
    // unit has been read.
    if (file_)
        writeFile();
}

// Loads and discards the document; only the loader's error text is kept.
std::optional<QString> CcalWQNView::fileFault(const QString& path) {
    const cal::WqnCalibrationDocument::Loaded loaded = cal::WqnCalibrationDocument::load(path);
    return loaded.document ? std::nullopt : std::optional<QString>(loaded.error);
}

// A file that fails to load is ignored with no message. shown_ takes the file's header, which
// header() falls back on until a calibration completes.
void CcalWQNView::takeFile(const QString& path) {
    cal::WqnCalibrationDocument::Loaded loaded = cal::WqnCalibrationDocument::load(path);
    if (!loaded.document)
        return;
    shown_ = loaded.document->header;
    fileMenu_->opened(path, cal::CalibrationFile::documentBytes(*loaded.document));
    file_ = std::move(loaded.document);
}

cal::CalibrationHeader CcalWQNView::header() const {
    // A completed calibration's header wins, else shown_: the file's header or the one made when
    // the window opened.
    return cal_.document().header.completedOr(shown_);
}

cal::WqnCalibrationDocument CcalWQNView::document() const {
    // A copy of the procedure's document with its header replaced, so saves and exports carry
    // header().
    cal::WqnCalibrationDocument d = cal_.document();
    d.header = header();
    return d;
}

void CcalWQNView::writeFile() {
    // Once only, on the first refresh that has the unit read.
    const cal::WqnCalibrationDocument file = *file_;
    file_.reset();
    // Compares the file's serial number with the unit's; the decision says whether to write or to
    // ask.
    const cal::CalibrationWriteBack decision(file.header, file.unit.serial_number, w_->serial_number);
    view_->writeFileToInstrument(decision, [&] {
        cal::CalibrationWriteBack::fileOntoUnit(file.unit, *w_);
        cal::ConfirmedWrite::write(*w_);
    });
}

// Records the raw words first, so refresh sees this state as shown. Calibration index 1 is shown
// as Last and index 0 as Original, with the points under Last.
void CcalWQNView::showParameters() {
    parametersShown_ = w_->rh_sensor_calibration;
    parameters_->clear();
    const cal::RhSensorCalibration rh(w_->rh_sensor_calibration);
    if (w_->supports(wqn::ClockBattery)) {
        auto* instrument = new QTreeWidgetItem(parameters_, {tr("Instrument Parameters")});
        // Millivolts to volts: 3012 shows "3.012".
        addProperty(instrument, tr("Clock Battery Voltage"), number(w_->clock_battery_voltage_mV / 1000.0),
                 tr("Measured voltage of the coin cell clock battery"));
    }
    auto* sensor = new QTreeWidgetItem(parameters_, {tr("RH Sensor Calibration")});
    addProperty(sensor, tr("Sensor S/N"), QString::number(rh.serial), tr("Embedded serial number of calibrated RH sensor"));
    const auto calibration = [&](QTreeWidgetItem* group, std::size_t a) {
        const cal::RhSensorCalibration::Calibration& c = rh.cal[a];
        addProperty(group, tr("Date"), dateText(c.date), tr("Date of this calibration"));
        addProperty(group, tr("Calibrator S/N"), QString::number(c.calibrator_serial),
                 tr("Serial number of calibration system"));
        addProperty(group, tr("Zero point, pF"), number(c.c0), tr("Projected sensor element capacitance for RH=0%"));
        addProperty(group, tr("Slope, pF/%RH"), number(c.s),
                 tr("Calculated sensor element capacitance change per %RH change"));
    };
    const auto indicated = [](double rhValue) {
        // The `missing` value gives an empty cell rather than a number.
        return rhValue == cal::RhSensorCalibration::missing ? QString() : number(rhValue);
    };
    auto* last = new QTreeWidgetItem(sensor, {tr("Last Calibration")});
    calibration(last, 1);
    for (std::size_t k = 0; k < rh.point.size(); ++k) {
        const cal::RhSensorCalibration::Point& p = rh.point[k];
        // Points are shown from 1, so rh.point[0] is "Calibration Point 1".
        auto* point = new QTreeWidgetItem(last, {tr("Calibration Point %1").arg(k + 1)});
        const QString rhText = tr("Reference RH % at calibration point");
        const QString tText = tr("Temperature at calibration point degrees C");
        addProperty(point, tr("Reference %RH"), number(p.rh), rhText);
        addProperty(point, tr("Indicated %RH"), indicated(rh.indicatedRh(k)), rhText);
        addProperty(point, tr("Sensor pF"), number(p.capacitance_pf), tr("Sensor capacitance at calibration point"));
        addProperty(point, tr("Reference Temp. 'C"), number(p.temperature), tText);
        addProperty(point, tr("Indicated Temp. 'C"), number(rh.indicatedTemperature(k)), tText);
        addProperty(point, tr("RTD Ohms"), number(p.resistance_ohms), tr("RTD resistance at calibration point in Ohms"));
    }
    auto* original = new QTreeWidgetItem(sensor, {tr("Original Calibration")});
    calibration(original, 0);
    parameters_->expandAll();
}

void CcalWQNView::applyPreset(int index) {
    // "CHOOSE PRESET" does nothing; the list goes back to it, so that the
    // same preset can be chosen again.
    presets_->setCurrentIndex(0);
    // Entry 0, and any index past the four presets, writes nothing.
    if (index < 1 || index > 4)
        return;
    view_->betweenTicks([this, index] {
        try {
            // The preset changes the unit's fields, which ConfirmedWrite then writes. A refusal is
            // told after the next tick.
            w_->applyPreset(index);
            cal::ConfirmedWrite::write(*w_);
        } catch (const WriteRefused&) {
            view_->tell(builtinText(Str::CalibrationWriteRefused));
        } catch (const LinkLost&) {
            // The connection watch of the next tick tells.
        }
    });
}

void CcalWQNView::editSettings(unsigned dialogs) {
    view_->betweenTicks([this, dialogs] {
        try {
            // Reads the unit first, so the dialog opens on its current values and the access check
            // below sees the stored code.
            w_->sync(Instrument::Read);
            // The unit takes protected changes only while it holds the
            // access value, confirmed before the dialog opens.
            if (dialogs == SystemDialog && w_->settings_access_code != ServiceAccess::configured()) {
                w_->settings_access_code = ServiceAccess::configured();
                cal::ConfirmedWrite::write(*w_);
            }
            WqnSettings model(*w_, dialogs);
            // The comms flag is masked out of the second argument, so only the system and user
            // bits reach the editor there.
            SettingsDlg::edit(model, dialogs & (SystemDialog | UserDialog), this);
        } catch (const WriteRefused&) {
            view_->tell(builtinText(Str::CalibrationWriteRefused));
        } catch (const LinkLost&) {
            // The connection watch of the next tick tells.
        }
    });
}

} // namespace corvane::gui
