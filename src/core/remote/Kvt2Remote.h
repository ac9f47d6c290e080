#pragma once
// The older portable counters KVT2 (54236) and FOJ2 (54235) under remote
// control ("Remote Device"). They are read with their settings on every
// tick, show the test type and the alarm, enable the buttons by the state of
// the test, and add every result they show to the test database. Their log
// has no new-only part: a download takes all of it.

#include "instruments/Kvt2mb.h"
#include "remote/RemoteFamily.h"

namespace corvane {

class Kvt2Remote final : public RemoteFamily {
public:
    explicit Kvt2Remote(std::shared_ptr<Crmb> mb);

    QString windowTitle() const override;
    // Register 165 ends the reference and starts the ISO target, which is
    // written after it: the reference keeps 15 characters.
    int referenceLength() const override { return 15; }
    Instrument& instrument() override { return k_; }
    Crmb& modbus() override { return *mb_; }
    bool serves(int modelCode) const override;
    Controls controls() const override;
    bool queuesActions() const override { return false; }
    std::optional<int> commandCode(RemoteAction action) const override;
    QStringList repairOnOpening() override { return {}; }
    std::unique_ptr<LogDownload> makeDownload(RecordImporter& importer,
                                              ImportReporter* reporter) override;

    bool hasSettings() const override { return true; }
    std::unique_ptr<SettingsModel> userSettings() override;

    void read(const InstrumentIdentity& identity) override;
    Live live() const override;
    std::optional<QString> codeText() const override { return k_.codeText(); }
    QString climateText() const override { return k_.climateText(); }
    QString resultText() const override;
    QString testReference() const override;
    void setTestReference(const QString& reference) override;

    // What a counter's state allows of the controls; the calibration
    // windows of the same counter follow it too.
    static Enabling enabling(unsigned state);

private:
    // The instrument's time of the result as one number, YYYYMMDDhhmmss.
    std::int64_t resultTime() const;

    std::shared_ptr<Crmb> mb_;
    Kvt2mb k_;
    std::uint32_t serial_ = 0;
    QString modelName_; // "KVT2" or "FOJ2", for the settings' identification
};

} // namespace corvane
