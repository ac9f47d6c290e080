#pragma once
// What the calibration window tests share: a simulated instrument standing
// on a rig of test dust with a Modbus master on it, a test database and the
// shared rig in a private settings home; answerers of message boxes and of
// file dialogs; showing a window until it has read the instrument and
// typing the rig readings; pictures for CORVANE_SCREENSHOT_DIR; and
// readers of the windows' lists.

#include "TestEnvironment.h"
#include "calibration/CalibrationProcedure.h"
#include "calibration/CalibrationRigGroup.h"
#include "calibration/CalibrationClock.h"
#include "calibration/SharedRig.h"
#include "comms/Crmb.h"
#include "sim/Kvt3Model.h"
#include "sim/ModbusSlave.h"
#include "sim/Simulator.h"
#include "sim/WqnModel.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "text/Str.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace corvane::gui::test_support {

using namespace std::chrono_literals;

constexpr int runBound = 90000; // ms: a whole calibration at the timer's pace

inline void snapshot(QWidget& w, const QString& name) {
    const QByteArray dir = qgetenv("CORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
}

class FixedClock final : public cal::CalibrationClock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 5), QTime(10, 30)); }
};

// Answers every message box the windows show, keeping its text: OK, or
// `answer` for a question (or the answer given for that question alone).
class MessageBoxes : public QObject {
public:
    explicit MessageBoxes(QMessageBox::StandardButton answer = QMessageBox::Yes) : answer_(answer) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen << box->text();
            const auto own = byText_.find(box->text());
            QAbstractButton* b = box->button(own != byText_.end() ? own->second : answer_);
            (b ? b : box->button(QMessageBox::Ok))->click();
        });
        timer_.start(20);
    }
    void answerWith(QMessageBox::StandardButton answer) { answer_ = answer; }
    // `answer` for the question `text`, whatever the others get.
    void answerTo(const QString& text, QMessageBox::StandardButton answer) { byText_[text] = answer; }

    QStringList seen;

private:
    QTimer timer_;
    QMessageBox::StandardButton answer_;
    std::map<QString, QMessageBox::StandardButton> byText_;
};

// Answers the file dialogs the windows open, keeping what each offered:
// with the next path given to `answer` (choosing the file type `filter`
// first, when given), or Cancel when none is left.
class FileDialogs : public QObject {
public:
    struct Offer {
        QString caption;
        QString proposed; // the file name the dialog proposed
        QString suffix;   // what a bare name gets
        QStringList filters;
    };

    FileDialogs() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // With no name proposed the dialog has its folder selected.
            const QFileInfo selected(dialog->selectedFiles().value(0));
            seen.push_back({dialog->windowTitle(), selected.isDir() ? QString() : selected.fileName(),
                            dialog->defaultSuffix(), dialog->nameFilters()});
            if (answers_.empty()) {
                dialog->reject();
                return;
            }
            const auto [path, filter] = answers_.front();
            answers_.pop_front();
            if (!filter.isEmpty())
                dialog->selectNameFilter(filter);
            // selectFile takes the dialog's selection (the name proposed)
            // away, but leaves the name field alone while it has the focus:
            // the name is typed there as well, as a person does.
            dialog->selectFile(path);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            // As OK does: the file dialog's own checks (overwrite) run.
            static_cast<QDialog*>(dialog)->accept();
        });
        timer_.start(20);
    }
    void answer(const QString& path, const QString& filter = QString()) { answers_.push_back({path, filter}); }

    std::vector<Offer> seen;

private:
    QTimer timer_;
    std::deque<std::pair<QString, QString>> answers_;
};

// Shows `w` as the active window and waits until its procedure has read
// the instrument.
template <class Window>
bool connectWindow(Window& w) {
    w.resize(1280, 900);
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w) && QTest::qWaitFor([&] { return w.view().connected(); }, 15000);
}

// Types the rig readings, as a person does, and applies them.
inline void applyRig(CalibrationRigGroup& group) {
    for (const auto& [name, value] : {std::pair{"initialLevel", "10"}, std::pair{"qtyAdded", "160"},
                                      std::pair{"finalLevel", "10"}}) {
        auto* edit = group.findChild<QLineEdit*>(QLatin1StringView(name));
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1StringView(value));
    }
    // Enter in the final reading applies, as its Apply does.
    QTest::keyClick(group.findChild<QLineEdit*>(QStringLiteral("finalLevel")), Qt::Key_Return);
}

// A simulated instrument on a rig of 16 mg/l, a Modbus master connected to
// it, a test database and the shared rig of a private settings home.
struct Bench {
    explicit Bench(std::unique_ptr<sim::FamilyModel> model) : simulator(std::move(model), sim::SimulatorConfig{}) {
        simulator.start();
        Crmb::Timing t;
        t.idlePause = 5ms;
        t.singleWritePause = 1ms;
        t.failurePause = 20ms;
        t.reopenInterval = 50ms;
        t.tcpReplyTimeout = 200000us;
        t.tcpSendPause = 0ms;
        t.tcpPollInterval = 20ms;
        mb = std::make_shared<Crmb>(t);
        mb->openTcp(QStringLiteral("127.0.0.1"), 1, simulator.port());
        const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(dbPath);
        db.open(dbPath);
        // A rig with a volume output: 10 litres and 160 mg of dust, 16 mg/l.
        cal::RigParameters& r = rig.record();
        r.rig_param_volume_mult = -1;
        r.rig_param_volume_constant = 0;
        r.rig_param_identifier = QStringLiteral("Bench 1");
        QVERIFY(rig.store().save(r) == std::nullopt);
        r.meas_init_level = 10;
        r.meas_qty_add = 160;
        r.meas_final_level = 10;
    }
    ~Bench() {
        mb.reset();
        simulator.stop();
    }

    template <class F>
    auto inspect(F&& f) {
        return simulator.inspect(std::forward<F>(f));
    }
    // Every writable register the procedures may change, as the instrument
    // holds it (not the clock, the access value, the offset from UTC, the
    // test number, which the windows keep up to date whatever runs).
    std::map<std::string, std::vector<std::uint16_t>> settings() {
        return inspect([](sim::ModbusSlave& s) {
            std::map<std::string, std::vector<std::uint16_t>> out;
            for (const sim::RegisterField& f : s.bank().map()) {
                const std::string name(f.name);
                if (f.dir != sim::RegDir::RW || name == "clock" || name == "time" || name == "service_access"
                    || name == "settings_access_code" || name == "utc_offset_s" || name == "tz_offset_seconds"
                    || name == "test_number")
                    continue;
                for (std::uint16_t i = 0; i < f.width(); ++i)
                    out[name].push_back(s.bank().get(static_cast<std::uint16_t>(f.address + i)));
            }
            return out;
        });
    }

    test::TestEnvironment env;
    sim::Simulator simulator;
    std::shared_ptr<Crmb> mb;
    TestDatabase db;
    SharedRig rig{CRegistry(CRegistry::Root::CurrentUser)};
    FixedClock clock;
};

inline std::unique_ptr<sim::FamilyModel> onRig(std::unique_ptr<sim::FamilyModel> (*make)(const sim::FamilyOptions&)) {
    sim::FamilyOptions options;
    options.seed = 7;
    options.rigConcentration = 16;
    options.testDuration = 150ms;
    return make(options);
}

// The instruments of the families: a portable KVT3 and a new HWU.
inline std::unique_ptr<sim::FamilyModel> portable(const sim::FamilyOptions& o) {
    return std::make_unique<sim::Kvt3Model>(o);
}
inline std::unique_ptr<sim::FamilyModel> hwu(const sim::FamilyOptions& o) {
    return std::make_unique<sim::WqnModel>(sim::WqnModel::hwuModel, o);
}

template <class T>
T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QLatin1StringView(name));
}

inline QStringList listed(QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.pop_back();
        rows << cells.join(u'|');
    }
    return rows;
}

// The procedure's log as the list should show it: a label's closing line
// break (the runs' rows have one) is not shown.
inline QStringList logged(const cal::CalibrationProcedure& p) {
    QStringList rows;
    for (const cal::CalibrationLog::Row& r : p.log().rows()) {
        QString label = r.label;
        if (label.endsWith(u'\n'))
            label.chop(1);
        rows << (QStringList{label} + r.values).join(u'|');
    }
    return rows;
}

inline QString text(Str id) { return builtinText(id); }

} // namespace corvane::gui::test_support
