#pragma once
// What the KVT2 and FOJ2 calibration windows show of their counter (the two
// are one instrument class): who it is, its settings' test, the result lines
// with the alarm icon, the test's progress, the pump, and per laser the
// noise level measured, the noise threshold set and the laser's power. Each
// window lays the fields out in its own form; `show` fills them on every
// refresh while the counter answers.

#include <QCoreApplication>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace corvane {
class kvt2;
}

namespace corvane::gui {

class Kvt2CounterReadings {
    Q_DECLARE_TR_FUNCTIONS(Kvt2CounterReadings)
public:
    // The fields, read-only and named for the tests, made on `parent`.
    explicit Kvt2CounterReadings(QWidget* parent);

    // Revision, serial number, date, test reference, next test number and
    // test type, each under its label.
    void addIdentityRows(QFormLayout* form) const;
    // Laser, pumped volume, pump current, and the pump currents emptying
    // and sampling.
    void addPumpRows(QFormLayout* form) const;
    // The alarm icon and the two result lines.
    QHBoxLayout* resultRow() const;

    // `code` and `climate` are the calibration's result lines.
    void show(const kvt2& counter, const QString& code, const QString& climate) const;

    QLineEdit* const revision;
    QLineEdit* const serial;
    QLineEdit* const date; // the window's calibration date: the window fills it
    QLineEdit* const reference;
    QLineEdit* const testNumber;
    QLineEdit* const testType;
    QLineEdit* const code;
    QLineEdit* const climate;
    QLineEdit* const laser;
    QLineEdit* const pumped;
    QLineEdit* const current;
    QLineEdit* const emptying;
    QLineEdit* const sampling;
    QLineEdit* const spotNoise;
    QLineEdit* const lineNoise;
    QLineEdit* const spotNoiseThreshold;
    QLineEdit* const lineNoiseThreshold;
    QLineEdit* const spotPower;
    QLineEdit* const linePower;
    QLabel* const alarm;
    QProgressBar* const progress;
};

} // namespace corvane::gui
