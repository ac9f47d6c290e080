/*
 * Builds and fills the read-only fields that show a KVT2 counter's calibration readings. The
 * constructor creates every field on the given parent through CcalView::readOnlyField, plus the
 * alarm label and a 0–1000 progress bar. The add…Rows methods and resultRow only place these
 * existing widgets into layouts the window supplies. show copies one kvt2 snapshot into the
 * fields, picking array elements by the index constants below, and sets the alarm icon from bit 0
 * of the flags.
 */
#include "calibration/Kvt2CounterReadings.h"

#include "calibration/CcalView.h"
#include "frame/ThemeIcon.h"
#include "instruments/InstrumentTexts.h"
#include "instruments/kvt2.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>

namespace corvane::gui {

namespace {

// Bit 0 of register 124: the counter's alarm is raised.
constexpr int alarmFlag = 1 << 0;
// The noise levels, laser powers and pump currents: spot or emptying first.
constexpr std::size_t spot = 0;
constexpr std::size_t line = 1;
// Indexes into pump_currents, in the same 0/1 order as the spot and line indexes.
constexpr std::size_t emptyingCurrent = 0;
constexpr std::size_t samplingCurrent = 1;

// Gives the alarm icon's label the object name the tests look it up by, as the read-only fields
// get theirs.
QLabel* namedLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("alarm"));
    return label;
}

QProgressBar* progressBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("progress"));
    // show passes k.progress straight to setValue, so a value of 500 fills half the bar; with the
    // text hidden, only the filled length tells the progress.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    return bar;
}

} // namespace

// Every widget is created on parent, so the parent's widget tree owns them; the pointer members
// are const and are never reseated after this.
Kvt2CounterReadings::Kvt2CounterReadings(QWidget* parent)
    : revision(CcalView::readOnlyField("revision", parent)), serial(CcalView::readOnlyField("serial", parent)),
      date(CcalView::readOnlyField("date", parent)), reference(CcalView::readOnlyField("reference", parent)),
      testNumber(CcalView::readOnlyField("testNumber", parent)),
      testType(CcalView::readOnlyField("testType", parent)), code(CcalView::readOnlyField("code", parent)),
      climate(CcalView::readOnlyField("climate", parent)), laser(CcalView::readOnlyField("laser", parent)),
      pumped(CcalView::readOnlyField("pumped", parent)), current(CcalView::readOnlyField("current", parent)),
      emptying(CcalView::readOnlyField("emptying", parent)),
      sampling(CcalView::readOnlyField("sampling", parent)),
      spotNoise(CcalView::readOnlyField("spotNoise", parent)),
      lineNoise(CcalView::readOnlyField("lineNoise", parent)),
      spotNoiseThreshold(CcalView::readOnlyField("spotNoiseThreshold", parent)),
      lineNoiseThreshold(CcalView::readOnlyField("lineNoiseThreshold", parent)),
      spotPower(CcalView::readOnlyField("spotPower", parent)),
      linePower(CcalView::readOnlyField("linePower", parent)), alarm(namedLabel(parent)),
      progress(progressBar(parent)) {}

// The rows appear in the order added, each string becoming the label the form creates beside the
// field.
void Kvt2CounterReadings::addIdentityRows(QFormLayout* form) const {
    form->addRow(tr("Revision:"), revision);
    form->addRow(tr("Serial Number:"), serial);
    form->addRow(tr("Date"), date);
    form->addRow(tr("Test Reference:"), reference);
    form->addRow(tr("Next Test Number:"), testNumber);
    form->addRow(tr("Test Type:"), testType);
}

void Kvt2CounterReadings::addPumpRows(QFormLayout* form) const {
    form->addRow(tr("Laser (µW)"), laser);
    form->addRow(tr("Pumped (µl)"), pumped);
    form->addRow(tr("Current (mA)"), current);
    form->addRow(tr("Emptying (mA)"), emptying);
    form->addRow(tr("Sampling (mA)"), sampling);
}

// Returns a new layout that the caller must install and so owns. code has twice the stretch of
// climate, so of 300 spare pixels code gets 200 and climate 100, while the alarm icon keeps its
// own size.
QHBoxLayout* Kvt2CounterReadings::resultRow() const {
    auto* row = new QHBoxLayout;
    row->addWidget(alarm);
    row->addWidget(code, 2);
    row->addWidget(climate, 1);
    return row;
}

// Overwrites every field below from k on each call, so a refresh needs no clearing first. The
// firmware version goes through InstrumentTexts::versionText and the test reference is read as
// Latin-1 bytes.
void Kvt2CounterReadings::show(const kvt2& k, const QString& codeLine, const QString& climateLine) const {
    progress->setValue(k.progress);
    revision->setText(InstrumentTexts::versionText(k.firmware_version));
    serial->setText(QString::number(k.serial));
    reference->setText(QString::fromLatin1(k.set.test_reference));
    testNumber->setText(QString::number(k.set.test_number));
    testType->setText(k.testTypeName());
    code->setText(codeLine);
    climate->setText(climateLine);
    laser->setText(QString::number(k.laser_power_uw));
    pumped->setText(QString::number(k.pumped_volume_ul));
    current->setText(QString::number(k.pump_current_ma));
    emptying->setText(QString::number(k.pump_currents[emptyingCurrent]));
    sampling->setText(QString::number(k.pump_currents[samplingCurrent]));
    spotNoise->setText(QString::number(k.noise_levels[spot]));
    lineNoise->setText(QString::number(k.noise_levels[line]));
    spotNoiseThreshold->setText(QString::number(k.set.spot_noise_threshold));
    lineNoiseThreshold->setText(QString::number(k.set.line_noise_threshold));
    spotPower->setText(QString::number(k.laser_power[spot]));
    linePower->setText(QString::number(k.laser_power[line]));
    // Only bit 0 counts; other bits are ignored. For example, flags 0x05 shows the raised icon and
    // 0x04 the clear one.
    const bool raised = (k.flags & alarmFlag) != 0;
    // The pixmap is rendered at the current style's small-icon size for this label, so it matches
    // the other small icons.
    const int size = alarm->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, alarm);
    alarm->setPixmap(
        commandIcon(raised ? QStringLiteral("alarm-raised") : QStringLiteral("alarm-clear")).pixmap(size, size));
}

} // namespace corvane::gui
