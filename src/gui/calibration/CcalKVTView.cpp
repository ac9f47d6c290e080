/*
 * Builds the KVT2 calibration window on top of the common CcalView. The constructor wraps the
 * shared connection in a Kvt2mb, builds the Kvt2Calibration on it and the rig record, then builds
 * the view and puts this window's form into it: counter readings, the lasers grid, two rows of
 * buttons and the live table. Each event button posts to the procedure, and the view's refreshed
 * signal drives refresh, which updates the title, readings, live table and state buttons. A file
 * passed to takeFile waits in file_ until the first refresh with the counter connected; writeFile
 * then hands it to the view's write-back and drops it.
 */
#include "calibration/CcalKVTView.h"

#include "calibration/CalibrationWriteBack.h"
#include "calibration/CcalView.h"
#include "calibration/Kvt2CounterReadings.h"
#include "calibration/Kvt2TestButtons.h"
#include "calibration/SharedRig.h"
#include "comms/Crmb.h"
#include "comms/IdentificationCycle.h"
#include "frame/ThemeIcon.h"
#include "instruments/InstrumentTexts.h"
#include "instruments/Kvt2mb.h"
#include "instruments/RegisterRow.h"
#include "instsettings/Kvt2Settings.h"
#include "settings/SettingsDlg.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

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

#include <array>
#include <chrono>
#include <utility>

namespace corvane::gui {

namespace {

using K = cal::Kvt2Calibration;

// Identity word 1 of a counter that offers the AS4059E Table 1 format.
constexpr int as4059Table1 = 1;

// Converts the header's OLE date to text as year-month-day and hours:minutes:seconds.
QString dateText(const cal::CalibrationHeader& header) {
    return cal::CalibrationHeader::fromOleDate(header.date_).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Channel headings come from K::channelSizes, each number followed by "um", so a size of 2.5 gives
// "2.5um". The name column is 150 wide and each channel 65. The view posts Apply when the rig
// group applies, and Stop when closing must stop a running procedure.
CcalView::Family kvt2Family() {
    CcalView::Family f;
    for (const double size : K::channelSizes)
        f.channels << QString::number(size) + QStringLiteral("um");
    f.nameWidth = 150;
    f.channelWidth = 65;
    f.rig = {QObject::tr("Calibration Rig"), QObject::tr("&Fluid Distance"), QObject::tr("Final Fluid &Volume"),
             QObject::tr("Rig Cleanliness Count")};
    f.applyEvent = K::Apply;
    f.stopEvent = K::Stop;
    return f;
}

} // namespace

// Members start in their declared order, and each one uses the one before it: k_ needs mb_, cal_
// needs k_, and the view needs cal_. shown_ takes the header of the new procedure, which stays the
// window's opening until a file or a completed calibration replaces it.
CcalKVTView::CcalKVTView(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db,
                         DocumentRegistry* registry, QWidget* parent, const cal::CalibrationClock& clock)
    : QDialog(parent), mb_(std::move(connection)), k_(std::make_shared<Kvt2mb>(mb_, Kvt2mb::configuredWriteCode())),
      cal_(k_, rig.record(), clock), shown_(cal_.document().header),
      view_(new CcalView(cal_, rig, db, registry, kvt2Family(), this)) {
    // The window deletes itself once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowTitle(builtinText(Str::Kvt2CalibrationTitle));
    rig.load();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // makeForm creates live_, so the form must be set before the wide row. setWideRow puts the
    // table between the form-and-rig row and the log.
    view_->setForm(makeForm());
    view_->setWideRow(live_);
    // The view shows this text only while connected.
    view_->setStateText([this] { return stateText(); });
    // Save and Export build the document again on each use, so they always get the current header
    // and values.
    fileMenu_ = &view_->setDocument(
        {builtinText(Str::Kvt2CalibrationTitle), builtinText(Str::Kvt2CalibrationFiles),
         cal::Kvt2CalibrationDocument::extension, [this] { return cal::CalibrationFile::documentBytes(document()); },
         [this] { return document().exportText(view_->rig().record()); },
         [] { return cal::CalibrationExport::kvtChoice(); }, true});
    // setForm already refreshed the view before this connection existed, so the explicit call
    // below does this window's first refresh.
    connect(view_, &CcalView::refreshed, this, &CcalKVTView::refresh);
    refresh();
}

CcalKVTView::~CcalKVTView() = default;

// readings_ owns the counter's reading fields; the form only places them. The instrument grid
// splits its width 3:2 between the identity and pump columns.
QWidget* CcalKVTView::makeForm() {
    auto* form = new QWidget(this);
    readings_ = std::make_unique<Kvt2CounterReadings>(form);
    const Kvt2CounterReadings& r = *readings_;
    auto* instrument = new QGroupBox(tr("Instrument"), form);
    auto* grid = new QGridLayout(instrument);
    auto* left = new QFormLayout;
    r.addIdentityRows(left);
    auto* right = new QFormLayout;
    r.addPumpRows(right);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addLayout(r.resultRow(), 1, 0, 1, 2);
    grid->addWidget(r.progress, 2, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    // Each of these buttons only posts its event; the procedure acts on it at its next tick.
    userStart_ = view_->eventButton(tr("&User Start"), "userStart", K::UserStart, form);
    diagStart_ = view_->eventButton(tr("Dia&g Start"), "diagStart", K::DiagStart, form);
    spot_ = view_->eventButton(tr("S&pot"), "spot", K::Spot, form);
    line_ = view_->eventButton(tr("L&ine"), "line", K::Line, form);
    flush_ = view_->eventButton(tr("Flus&h"), "flush", K::Flush, form);
    QPushButton* reboot = view_->eventButton(tr("R&eboot"), "reboot", K::Reboot, form);
    QPushButton* calStart = view_->eventButton(tr("&CAL START"), "calStart", K::CalStart, form);
    QPushButton* stop = view_->eventButton(tr("S&top"), "stop", K::Stop, form);
    QPushButton* noise = view_->eventButton(tr("MEASURE &NOISE"), "measureNoise", K::MeasureNoise, form);
    QPushButton* clean = view_->eventButton(tr("CHEC&K CLEAN"), "checkClean", K::CheckClean, form);
    // The settings buttons open a dialog between ticks instead of posting an event.
    auto* system = new QPushButton(tr("S&ystem Settings..."), form);
    system->setObjectName(QStringLiteral("systemSettings"));
    auto* user = new QPushButton(tr("Use&r Settings..."), form);
    user->setObjectName(QStringLiteral("userSettings"));
    connect(system, &QPushButton::clicked, this, [this] { editSettings(SystemDialog); });
    connect(user, &QPushButton::clicked, this, [this] { editSettings(UserDialog); });
    auto* buttons = new QGridLayout;
    // This array sets the grid positions and, further down, the tab order.
    QPushButton* const rows[2][6] = {{userStart_, diagStart_, spot_, line_, flush_, reboot},
                                     {calStart, stop, noise, clean, system, user}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 6; ++c)
            buttons->addWidget(rows[r][c], r, c);
    }

    // Sixteen channels do not fit beside the rig: the table takes the
    // window's width.
    live_ = view_->channelList("live", view_, 150, 65);
    // Five text lines leave room for the header and the two rows, Thresholds and Counts.
    live_->setMaximumHeight(live_->fontMetrics().height() * 5);
    live_->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(instrument);
    layout->addWidget(makeLasers(form));
    layout->addLayout(buttons);
    layout->addStretch();
    // User Start, Diag Start, Flush, Spot and Line follow the counter's
    // state (showStateButtons).
    view_->addConnectedOnly({r.progress, system, user, r.reference, r.testNumber, r.testType, stop, reboot, live_,
                             r.laser, r.pumped, r.current, r.revision, r.alarm, noise, clean});
    // Tab goes through the buttons row by row.
    QWidget* previous = nullptr;
    // Links each button to the one before it: first row left to right, then the second row.
    for (const auto& row : rows) {
        for (QPushButton* b : row) {
            if (previous)
                setTabOrder(previous, b);
            previous = b;
        }
    }
    return form;
}

// Row 0 holds the three headings in columns 1 to 3, each stretching equally; column 0 names the
// laser. Spot goes in row 1 and Line in row 2, each followed by its three fields in heading order.
QWidget* CcalKVTView::makeLasers(QWidget* parent) const {
    // What the noise measurement sets and reads, per laser: the noise
    // level measured, the noise threshold set, the laser's power.
    auto* box = new QGroupBox(tr("Lasers"), parent);
    const Kvt2CounterReadings& r = *readings_;
    auto* grid = new QGridLayout(box);
    int column = 1;
    for (const QString& heading : {tr("Noise Level"), tr("Noise Threshold"), tr("Laser Power")}) {
        auto* label = new QLabel(heading, box);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, column);
        grid->setColumnStretch(column++, 1);
    }
    int row = 1;
    for (const auto& [laser, fields] :
         {std::pair{tr("Spot"), std::array{r.spotNoise, r.spotNoiseThreshold, r.spotPower}},
          std::pair{tr("Line"), std::array{r.lineNoise, r.lineNoiseThreshold, r.linePower}}}) {
        grid->addWidget(new QLabel(laser, box), row, 0);
        for (std::size_t c = 0; c < fields.size(); ++c)
            grid->addWidget(fields[c], row, int(c) + 1);
        ++row;
    }
    return box;
}

// Loads the whole file; the loader's error text is returned only when no document came out.
std::optional<QString> CcalKVTView::fileFault(const QString& path) {
    const cal::Kvt2CalibrationDocument::Loaded loaded = cal::Kvt2CalibrationDocument::load(path);
    return loaded.document ? std::nullopt : std::optional<QString>(loaded.error);
}

// A file that does not load is ignored here; callers check it first with fileFault.
void CcalKVTView::takeFile(const QString& path) {
    cal::Kvt2CalibrationDocument::Loaded loaded = cal::Kvt2CalibrationDocument::load(path);
    if (!loaded.document)
        return;
    // The date now shows the file's header, until a calibration completes in this window (see
    // header).
    shown_ = loaded.document->header;
    fileMenu_->opened(path, cal::CalibrationFile::documentBytes(*loaded.document));
    // What the counter does not hold stays as the file has it, for a save
    // back: the values measured and the record's text of its own.
    cal::Kvt2CalibrationDocument& kept = cal_.document();
    kept.pump_current_sampling = loaded.document->pump_current_sampling;
    kept.pump_current_emptying = loaded.document->pump_current_emptying;
    kept.spot_laser_power = loaded.document->spot_laser_power;
    kept.line_laser_power = loaded.document->line_laser_power;
    kept.settings.unnamedText = loaded.document->settings.unnamedText;
    // refresh calls writeFile only while connected, so the file waits here until the counter has
    // been read.
    file_ = std::move(loaded.document);
    refresh();
}

// Takes the procedure's header once a calibration has completed, otherwise shown_.
cal::CalibrationHeader CcalKVTView::header() const { return cal_.document().header.completedOr(shown_); }

// A copy of the procedure's document with the header chosen by header().
cal::Kvt2CalibrationDocument CcalKVTView::document() const {
    cal::Kvt2CalibrationDocument d = cal_.document();
    d.header = header();
    return d;
}

// Moves the file out and resets file_ before anything else, so each file taken is written at most
// once, whether the write succeeds, is declined or throws.
void CcalKVTView::writeFile() {
    // Once only, on the first refresh that has the counter read. The
    // counter is known by the serial number it answers with, which no
    // settings write can change.
    const cal::Kvt2CalibrationDocument file = std::move(*file_);
    file_.reset();
    // Compares the file's header and serial number with the serial number the counter answered
    // with. The view then refuses, asks or goes ahead.
    const cal::CalibrationWriteBack decision(file.header, static_cast<std::uint32_t>(file.settings.set.serial_number),
                                             k_->serial);
    view_->writeFileToInstrument(decision, [&] {
        // Starts from the counter's current settings and takes from the file what settingsToWrite
        // allows.
        k_->set = cal::CalibrationWriteBack::settingsToWrite(file.settings, k_->set);
        // Returns once the counter has taken every setting; WriteRefused
        // when it refused one.
        k_->sync(kvt2::Write);
    });
}

// If closeWindow refuses (stop declined, or the File menu keeps the window open), the dialog stays
// open.
void CcalKVTView::done(int result) {
    if (!view_->closeWindow())
        return;
    QDialog::done(result);
}

QString CcalKVTView::stateText() {
    // A state without a text of its own keeps the one shown.
    if (const auto text = k_->statusText())
        stateText_ = *text;
    return stateText_;
}

// Spot and Line are enabled only when the connection comes up, comparing against wasConnected_
// from the previous refresh. After that, Kvt2TestButtons sets all five from the connection and the
// counter's state.
void CcalKVTView::showStateButtons(bool connected) {
    if (connected && !wasConnected_) {
        // Spot and Line come with the connection; the others wait for a
        // state that enables them.
        spot_->setEnabled(true);
        line_->setEnabled(true);
    }
    Kvt2TestButtons{userStart_, diagStart_, flush_, spot_, line_}.follow(connected, k_->state);
}

void CcalKVTView::refresh() {
    const bool up = view_->connected();
    readings_->date->setText(dateText(header()));
    // Must run before wasConnected_ is updated, or the rising edge of the connection would never
    // be seen.
    showStateButtons(up);
    wasConnected_ = up;
    // Disconnected: only the date and plain title change. The readings and live table keep their
    // last values, and a held file keeps waiting.
    if (!up) {
        setWindowTitle(builtinText(Str::Kvt2CalibrationTitle));
        return;
    }
    const kvt2& k = cal_.counter();
    // The title combines the window title, the counter's result test number and its state text.
    setWindowTitle(printfFormat(builtinText(Str::CalibrationTitleWithState),
                                {builtinText(Str::Kvt2CalibrationTitle), qlonglong(k.result_test_number),
                                 stateText()}));
    readings_->show(k, cal_.codeLine(), cal_.climateLine());

    // The table is rebuilt on every refresh: one row of the procedure's thresholds and one of the
    // counter's calibration counts.
    live_->clear();
    QStringList thresholds;
    QStringList counts;
    for (const unsigned t : cal_.thresholds())
        thresholds << QString::number(t);
    for (const std::int32_t c : k.calibration_counts)
        counts << QString::number(c);
    CcalView::addRow(live_, tr("Thresholds"), thresholds);
    CcalView::addRow(live_, tr("Counts"), counts);
    // Comes last, after the readings are shown, so the decision uses the counter as just read.
    if (file_)
        writeFile();
}

// Runs with the timer stopped. It reads the counter with its settings, then identifies it within
// identifyBound. capabilities becomes 1 only when identity word 1 equals 1: a word of 1 gives 1,
// and a word of 0 or 2 gives 0. The dialog's model then gets the family name. If the link is lost,
// the dialog is skipped without a message.
void CcalKVTView::editSettings(unsigned dialog) {
    view_->betweenTicks([this, dialog] {
        try {
            k_->sync(kvt2::ReadWithSettings);
            // The formats offered depend on what the counter says of itself.
            const auto deadline = std::chrono::steady_clock::now() + registers::identifyBound;
            const InstrumentIdentity identity =
                registers::guarded<kvt2::e_disconn>([&] { return mb_->identify(deadline); });
            k_->set.capabilities = identity.identityWord1 == as4059Table1 ? 1 : 0;
            Kvt2Settings model(*k_, dialog, IdentificationCycle::familyName(kvt2::kvt2Model));
            SettingsDlg::edit(model, dialog, this);
        } catch (const LinkLost&) {
            // The connection watch of the next tick tells.
        }
    });
}

} // namespace corvane::gui
