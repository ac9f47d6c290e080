/*
 * Builds the FOJ2 counter's calibration dialog around the shared CcalView. makeForm lays out the
 * counter readings, the port chooser, the event buttons and a three-row live table; the view does
 * the rest. Each time the view emits refreshed, refresh redraws the title, state buttons, readings
 * and live table from the Kvt2mb k_. Once connected, refresh also writes back a calibration file
 * that takeFile parked in file_. The no-noise edits read from and write into cal_'s document
 * values, and Connect and the settings dialogs run inside betweenTicks so they never overlap the
 * procedure's tick.
 */
#include "calibration/CcalFOJView.h"

#include "calibration/CalibrationWriteBack.h"
#include "calibration/CcalView.h"
#include "calibration/Kvt2CounterReadings.h"
#include "calibration/Kvt2TestButtons.h"
#include "calibration/SharedRig.h"
#include "comms/ConnectionChoice.h"
#include "comms/IdentificationCycle.h"
#include "comms/PortError.h"
#include "frame/ThemeIcon.h"
#include "instruments/Kvt2mb.h"
#include "instsettings/Kvt2Settings.h"
#include "settings/SettingsDlg.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

namespace corvane::gui {

namespace {

using F = cal::FojCalibration;
using Doc = cal::FojCalibrationDocument;

// The live table's rows: spot thresholds, line thresholds, counts.
constexpr int liveRows = 3;

// As the C library prints "%g": the same on every computer.
QString number(double value) { return std::isfinite(value) ? QString::number(value, 'g', 6) : QString(); }

// Turns the header's OLE-style date into "yyyy-MM-dd HH:mm:ss" text. The header may be the
// window's opening, a loaded file's or a completed calibration's.
QString dateText(const cal::CalibrationHeader& header) {
    return cal::CalibrationHeader::fromOleDate(header.date_).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Describes the FOJ to the common view: channel columns labelled "1", "2" and so on up to
// FojRunMode::channels, a 150-pixel name column, 70-pixel channel columns, the rig group's field
// labels, and the events that Apply and Stop send.
CcalView::Family fojFamily() {
    CcalView::Family f;
    for (int channel = 1; channel <= int(cal::FojRunMode::channels); ++channel)
        f.channels << QString::number(channel);
    f.nameWidth = 150;
    f.channelWidth = 70;
    f.rig.title = QObject::tr("Calibration Rig (all running calibrations)");
    f.rig.initialLevel = QObject::tr("&Measured Initial Fluid Distance");
    f.rig.finalLevel = QObject::tr("&Final Fluid Level");
    f.rig.desiredConcentration = QObject::tr("&Desired Concentration");
    f.rig.initialVolume = QObject::tr("Calculated Initial Fluid Volume");
    f.rig.qtyToAdd = QObject::tr("Required Quantity of MTD to add");
    f.rig.qtyAdded = QObject::tr("Actual &Qty MTD added");
    f.rig.finalVolume = QObject::tr("Calculated Final Fluid Volume");
    f.rig.finalConcentration = QObject::tr("Calculated Final Fluid Concentration");
    f.rig.storedRig = false; // FojRig's constants, not the stored M and C
    f.applyEvent = F::Apply;
    f.stopEvent = F::Stop;
    return f;
}

} // namespace

// The Kvt2mb wraps the connection the Connect dialog made, with the configured write code, and the
// procedure cal_ shares it with the rig record. shown_ starts as a header stamped with the clock's
// current time, so the date field has something to show before any calibration completes. view_ is
// built from cal_, which is declared before it and so is initialised first.
CcalFOJView::CcalFOJView(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db,
                         DocumentRegistry* registry, QWidget* parent, const cal::CalibrationClock& clock)
    : QDialog(parent), k_(std::make_shared<Kvt2mb>(std::move(connection), Kvt2mb::configuredWriteCode())),
      cal_(k_, rig.record(), clock), shown_(cal::CalibrationHeader::madeAt(clock.now())),
      view_(new CcalView(cal_, rig, db, registry, fojFamily(), this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowTitle(builtinText(Str::FojCalibrationTitle));
    // Loads the shared rig's stored record before the rig group below shows its readings.
    rig.load();
    // The rig's concentration is left as it is (16 mg/l from the start of
    // the program): the record is shared, and a calibration running in
    // another window makes its targets from it at every evaluation.
    view_->rigGroup()->showReadings();
    // The first column names each row's item; the others are the channels.
    view_->findChild<QTreeWidget*>(QStringLiteral("log"))->headerItem()->setText(0, tr("Item"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // makeForm needs view_ for the event buttons and the live list, so it runs only once view_
    // exists. Its widgets must exist before setStateText, fillPorts, showNoNoise and refresh below
    // use them.
    view_->setForm(makeForm());
    fileMenu_ = &view_->setDocument({builtinText(Str::FojCalibrationTitle), builtinText(Str::FojCalibrationFiles),
                                     cal::FojCalibrationDocument::extension,
                                     [this] { return cal::CalibrationFile::documentBytes(document()); },
                                     {}, {}, true});
    // When the counter gives no state text, the text last kept in stateText_ is returned again, so
    // the title keeps a state through such moments.
    view_->setStateText([this] {
        if (const auto text = k_->statusText())
            stateText_ = *text;
        return stateText_;
    });
    connect(view_, &CcalView::refreshed, this, &CcalFOJView::refresh);
    fillPorts();
    showNoNoise();
    // Called once here so the window opens showing the counter's values; after this it runs on
    // each refreshed signal.
    refresh();
}

CcalFOJView::~CcalFOJView() = default;

// Builds the form the view hosts and stores its widgets in members that refresh, the no-noise
// readers and the state buttons use later, so it must run once before any of them.
QWidget* CcalFOJView::makeForm() {
    auto* form = new QWidget(this);
    readings_ = std::make_unique<Kvt2CounterReadings>(form);
    const Kvt2CounterReadings& r = *readings_;
    // Wide enough for the date with its time and a whole test reference.
    const QFontMetrics metrics(r.date->font());
    // For example, a 133-pixel date pattern and a 7-pixel average character make each identity
    // field at least 133 + 21 = 154 pixels wide.
    const int wide = metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + metrics.averageCharWidth() * 3;
    for (QLineEdit* edit : {r.revision, r.serial, r.date, r.reference, r.testNumber, r.testType})
        edit->setMinimumWidth(wide);
    // The no-noise edits have no validator. readNoNoise checks them when editing ends and puts
    // back the document's value instead of blocking the entry.
    const auto noNoise = [form](const char* name) {
        auto* edit = new QLineEdit(form);
        edit->setObjectName(QLatin1StringView(name));
        return edit;
    };
    spotNoNoise_ = noNoise("spotNoNoise");
    lineNoNoise_ = noNoise("lineNoNoise");
    for (QLineEdit* edit : {spotNoNoise_, lineNoNoise_})
        connect(edit, &QLineEdit::editingFinished, this, &CcalFOJView::readNoNoise);

    ports_ = new QComboBox(form);
    ports_->setObjectName(QStringLiteral("ports"));
    ports_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // With no port found the combo stays empty and shows this placeholder; fillPorts then also
    // disables Connect.
    ports_->setPlaceholderText(builtinText(Str::FojNoSerialPort));
    connect_ = new QPushButton(tr("Co&nnect"), form);
    connect_->setObjectName(QStringLiteral("connect"));
    connect(connect_, &QPushButton::clicked, this, &CcalFOJView::connectPort);
    auto* portLabel = new QLabel(tr("Seri&al Port"), form);
    portLabel->setBuddy(ports_);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(portLabel);
    portRow->addWidget(ports_, 1);
    portRow->addWidget(connect_);

    auto* instrument = new QGroupBox(tr("Instrument"), form);
    auto* grid = new QGridLayout(instrument);
    auto* left = new QFormLayout;
    r.addIdentityRows(left);
    auto* middle = new QFormLayout;
    r.addPumpRows(middle);
    // The spot and line laser side by side: what the counter measured and
    // holds, and the no-noise thresholds the calibration starts from.
    auto* lasers = new QGridLayout;
    lasers->addWidget(new QLabel(tr("Spot"), form), 0, 1, Qt::AlignHCenter);
    lasers->addWidget(new QLabel(tr("Line"), form), 0, 2, Qt::AlignHCenter);
    // row counts the lasers grid's rows from 1, under the Spot and Line headings in row 0;
    // laserRow fills three columns and advances it.
    int row = 1;
    const auto laserRow = [&](QWidget* label, QWidget* spot, QWidget* line) {
        lasers->addWidget(label, row, 0);
        lasers->addWidget(spot, row, 1);
        lasers->addWidget(line, row, 2);
        ++row;
    };
    laserRow(new QLabel(tr("Noise Level"), form), r.spotNoise, r.lineNoise);
    laserRow(new QLabel(tr("Noise Threshold Set"), form), r.spotNoiseThreshold, r.lineNoiseThreshold);
    laserRow(new QLabel(tr("Laser Power"), form), r.spotPower, r.linePower);
    auto* spotLabel = new QLabel(tr("S&pot No-noise threshold"), form);
    spotLabel->setBuddy(spotNoNoise_);
    auto* lineLabel = new QLabel(tr("&Line No-noise Threshold"), form);
    lineLabel->setBuddy(lineNoNoise_);
    // Each no-noise edit gets its own row and sits in its laser's column, the spot one under Spot
    // and the line one under Line.
    lasers->addWidget(spotLabel, row, 0);
    lasers->addWidget(spotNoNoise_, row++, 1);
    lasers->addWidget(lineLabel, row, 0);
    lasers->addWidget(lineNoNoise_, row++, 2);
    grid->addLayout(portRow, 0, 0, 1, 3);
    grid->addLayout(left, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addLayout(lasers, 1, 2);
    grid->addLayout(r.resultRow(), 2, 0, 1, 3);
    grid->addWidget(r.progress, 3, 0, 1, 3);

    // The view ties each event button to its event for the procedure. Only the buttons whose
    // enabling follows the counter's state are kept as members, for showStateButtons.
    userStart_ = view_->eventButton(tr("&User Start"), "userStart", F::UserStart, form);
    diagStart_ = view_->eventButton(tr("Dia&g Start"), "diagStart", F::DiagStart, form);
    spot_ = view_->eventButton(tr("&Spot"), "spot", F::Spot, form);
    line_ = view_->eventButton(tr("L&ine"), "line", F::Line, form);
    flush_ = view_->eventButton(tr("Flus&h"), "flush", F::Flush, form);
    QPushButton* reboot = view_->eventButton(tr("Re&boot"), "reboot", F::Reboot, form);
    QPushButton* stop = view_->eventButton(tr("S&top"), "stop", F::Stop, form);
    QPushButton* calStart = view_->eventButton(tr("&Calibration Start"), "calStart", F::CalStart, form);
    QPushButton* calStop = view_->eventButton(tr("Calibration St&op"), "calStop", F::CalStop, form);
    QPushButton* repeat = view_->eventButton(tr("&Repeat Step"), "repeatStep", F::RepeatStep, form);
    // The no-noise thresholds typed and not yet left go with the start.
    connect(calStart, &QPushButton::clicked, this, &CcalFOJView::readNoNoise);
    auto* system = new QPushButton(tr("S&ystem Settings..."), form);
    system->setObjectName(QStringLiteral("systemSettings"));
    auto* user = new QPushButton(tr("User S&ettings..."), form);
    user->setObjectName(QStringLiteral("userSettings"));
    connect(system, &QPushButton::clicked, this, [this] { editSettings(SystemDialog); });
    connect(user, &QPushButton::clicked, this, [this] { editSettings(UserDialog); });
    auto* buttons = new QGridLayout;
    int column = 0;
    // Row 0 holds the seven counter buttons. Row 1 holds the three calibration buttons in columns
    // 0 to 2, leaves column 3 empty, and puts System Settings across columns 4 and 5 and User
    // Settings in column 6.
    for (QPushButton* b : {userStart_, diagStart_, spot_, line_, flush_, reboot, stop})
        buttons->addWidget(b, 0, column++);
    column = 0;
    for (QPushButton* b : {calStart, calStop, repeat})
        buttons->addWidget(b, 1, column++);
    buttons->addWidget(system, 1, 4, 1, 2);
    buttons->addWidget(user, 1, 6);

    // Uses the same 150- and 70-pixel widths that fojFamily gives the view.
    live_ = view_->channelList("live", form, 150, 70);
    live_->setFocusPolicy(Qt::NoFocus);
    live_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sized now, before any row exists, from the font height; refresh sizes it again from the real
    // rows.
    fitLiveTable();

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(instrument);
    layout->addLayout(buttons);
    layout->addWidget(live_);
    layout->addStretch();
    // The port chooser, Connect, the two no-noise edits and the serial and date fields are left
    // out of this list.
    view_->addConnectedOnly({userStart_, diagStart_, flush_, spot_, line_, reboot, stop, calStart, calStop, repeat,
                             system, user, r.progress, r.reference, r.testNumber, r.testType, r.revision, r.alarm,
                             r.laser, r.pumped, r.current, live_});
    // Tab runs from the port list to Connect, through the buttons in grid order, and ends on the
    // two no-noise edits.
    setTabOrder(ports_, connect_);
    setTabOrder(connect_, userStart_);
    QWidget* previous = userStart_;
    for (QWidget* next : std::initializer_list<QWidget*>{diagStart_, spot_, line_, flush_, reboot, stop, calStart,
                                                         calStop, repeat, system, user, spotNoNoise_, lineNoNoise_}) {
        setTabOrder(previous, next);
        previous = next;
    }
    return form;
}

// portPaths_ is filled in step with the combo's items, so item i's device path is portPaths_[i],
// which connectPort relies on.
void CcalFOJView::fillPorts() {
    // Every port, busy or not: the line this window is on is busy (it is
    // ours), and Connect tells why another one cannot be had.
    DiscoveryOptions options = ConnectionChoice::discoveryOptions();
    options.dropBusy = false;
    const ConnectionChoice choice(PortDiscovery::enumerateSerialPorts(PortDiscovery::systemPorts(), options), {},
                                  ConnectionChoice::load());
    for (const ConnectionEntry& entry : choice.entries()) {
        ports_->addItem(entry.text);
        portPaths_ << entry.port.devicePath;
    }
    // The preselected entry comes from the saved choice loaded above.
    ports_->setCurrentIndex(choice.selected());
    connect_->setEnabled(!portPaths_.isEmpty());
}

// An index of -1 (nothing chosen) or one past portPaths_ does nothing. Inside betweenTicks the
// user is asked first when the procedure holds changes, with No as the default. A PortError from
// opening the port is reported in the view instead of escaping. refresh runs after either outcome,
// so the title and buttons show the new connection state.
void CcalFOJView::connectPort() {
    const int index = ports_->currentIndex();
    if (index < 0 || index >= portPaths_.size())
        return;
    const QString port = portPaths_[index];
    view_->betweenTicks([&] {
        if (cal_.changesHeld()
            && QMessageBox::question(this, windowTitle(), builtinText(Str::FojConnectStopsCalibration),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        try {
            cal_.openSerial(port);
        } catch (const PortError& e) {
            view_->tell(e.message());
        }
    });
    refresh();
}

// Loads the whole document only to test it, and returns the load's error text when no document
// came back.
std::optional<QString> CcalFOJView::fileFault(const QString& path) {
    const Doc::Loaded loaded = Doc::load(path);
    return loaded.document ? std::nullopt : std::optional<QString>(loaded.error);
}

// A file that does not load changes nothing and skips the refresh. Otherwise its header becomes
// shown_, and the file menu records it as opened with its bytes. The procedure takes its header,
// values and unnamed text but not its settings; those wait in file_ until refresh finds the
// counter connected and writeFile sends them.
void CcalFOJView::takeFile(const QString& path) {
    Doc::Loaded loaded = Doc::load(path);
    if (!loaded.document)
        return;
    shown_ = loaded.document->header;
    fileMenu_->opened(path, cal::CalibrationFile::documentBytes(*loaded.document));
    cal_.document().header = loaded.document->header;
    cal_.document().values = loaded.document->values;
    // Kept for a save back: the counter has no place for it.
    cal_.document().settings.unnamedText = loaded.document->settings.unnamedText;
    file_ = std::move(loaded.document);
    showNoNoise();
    refresh();
}

cal::CalibrationHeader CcalFOJView::header() const { return cal_.document().header.completedOr(shown_); }

// A copy of the procedure's document with the header swapped for header(), so a save before any
// calibration completes still carries a date.
cal::FojCalibrationDocument CcalFOJView::document() const {
    cal::FojCalibrationDocument d = cal_.document();
    d.header = header();
    return d;
}

void CcalFOJView::writeFile() {
    // Once only, on the first refresh that has the counter read.
    const Doc file = *file_;
    // Cleared before anything is written, so the file reaches the counter at most once, even when
    // the write throws or another refresh comes during it.
    file_.reset();
    // The counter is known by the serial number it answers with, which no
    // settings write can change.
    const cal::CalibrationWriteBack decision(file.header, std::uint32_t(file.settings.set.serial_number), k_->serial);
    // The decision weighs the file's header and stored serial against the counter's serial;
    // writeFileToInstrument uses it to choose whether to run the write.
    view_->writeFileToInstrument(decision, [&] {
        // settingsToWrite merges the file's settings onto the counter's current set, so k_->set
        // holds what is sent.
        k_->set = cal::CalibrationWriteBack::settingsToWrite(file.settings, k_->set);
        // Returns once the counter took every setting.
        k_->sync(Instrument::Write);
    });
}

void CcalFOJView::done(int result) {
    // When closeWindow refuses, the dialog stays open and QDialog::done is not reached.
    if (!view_->closeWindow())
        return;
    QDialog::done(result);
}

// A non-finite value such as NaN shows as an empty edit through number().
void CcalFOJView::showNoNoise() {
    const Doc& d = cal_.document();
    spotNoNoise_->setText(number(d.values[Doc::spotNoNoise]));
    lineNoNoise_->setText(number(d.values[Doc::lineNoNoise]));
}

void CcalFOJView::readNoNoise() {
    // An edit that holds no number keeps the document's value and shows it
    // again.
    const auto take = [](QLineEdit* edit, double& value) {
        bool ok = false;
        // QLocale::c() accepts "12.5" whatever the system locale and rejects "12,5", which then
        // reverts to the document's value; infinities are refused as well.
        const double typed = QLocale::c().toDouble(edit->text().trimmed(), &ok);
        if (ok && std::isfinite(typed))
            value = typed;
        else
            edit->setText(number(value));
    };
    Doc& d = cal_.document();
    take(spotNoNoise_, d.values[Doc::spotNoNoise]);
    take(lineNoNoise_, d.values[Doc::lineNoNoise]);
}

void CcalFOJView::showStateButtons(bool connected) {
    // Kvt2TestButtons sets the five state-driven buttons from the connection and the counter's
    // state.
    Kvt2TestButtons{userStart_, diagStart_, flush_, spot_, line_}.follow(connected, k_->state);
}

void CcalFOJView::refresh() {
    const bool up = view_->connected();
    // The date of the calibration once one completed (or of the file), else
    // of the window.
    readings_->date->setText(dateText(header()));
    showStateButtons(up);
    // While disconnected, only the date, the buttons and a plain title are updated; the readings,
    // the live table and a parked file wait for a connection.
    if (!up) {
        setWindowTitle(builtinText(Str::FojCalibrationTitle));
        return;
    }
    // The title joins the window title, the counter's serial and the state text kept by the
    // state-text callback.
    setWindowTitle(printfFormat(builtinText(Str::CalibrationTitleWithState),
                                {builtinText(Str::FojCalibrationTitle), qlonglong(k_->serial), stateText_}));
    readings_->show(*k_, cal_.codeLine(), cal_.climateLine());

    live_->clear();
    // Each row is one label followed by one number per channel, in the order the counter's array
    // holds them.
    const auto row = [&](const QString& label, const auto& values) {
        QStringList cells;
        for (const auto v : values)
            cells << QString::number(v);
        CcalView::addRow(live_, label, cells);
    };
    row(tr("Spot Thresholds"), k_->set.threshold0);
    row(tr("Line Thresholds"), k_->set.threshold8);
    row(tr("Counts"), k_->total_counts);
    // Refitted each time because the table was just cleared and refilled, and the first row's
    // height sets the size.
    fitLiveTable();
    // A file parked by takeFile goes to the counter only here, after the readings were shown.
    if (file_)
        writeFile();
}

void CcalFOJView::fitLiveTable() {
    // Its three rows and no more, so that the log below gets the room.
    const int row = live_->topLevelItemCount() > 0 ? live_->sizeHintForRow(0) : live_->fontMetrics().height() + 4;
    live_->setFixedHeight(live_->header()->sizeHint().height() + liveRows * row + 2 * live_->frameWidth());
}

void CcalFOJView::editSettings(unsigned dialog) {
    // The counter is read together with its settings first, so the dialog edits current values. A
    // refused write is reported to the user.
    view_->betweenTicks([this, dialog] {
        try {
            k_->sync(Instrument::ReadWithSettings);
            Kvt2Settings model(*k_, dialog, IdentificationCycle::familyName(kvt2::foj2Model));
            SettingsDlg::edit(model, dialog, this);
        } catch (const WriteRefused&) {
            view_->tell(builtinText(Str::CalibrationWriteRefused));
        } catch (const LinkLost&) {
            // The connection watch of the next tick tells.
        }
    });
}

} // namespace corvane::gui
