#pragma once
// The WQN family (models 54237, 54238 and 54240) under remote control. Every
// press is carried out in turn, one per tick; a press taken on a tick when
// the unit does not answer is dropped.

#include "instruments/wqnmb.h"
#include "remote/RemoteFamily.h"

namespace corvane {

class WqnRemote final : public RemoteFamily {
public:
    explicit WqnRemote(std::shared_ptr<Crmb> mb);

    QString windowTitle() const override;
    int referenceLength() const override { return 32; }
    Instrument& instrument() override { return w_; }
    Crmb& modbus() override { return w_.modbus(); }
    bool serves(int modelCode) const override;
    bool queuesActions() const override { return true; }
    std::optional<int> commandCode(RemoteAction action) const override;
    QStringList repairOnOpening() override;
    std::unique_ptr<LogDownload> makeDownload(RecordImporter& importer,
                                              ImportReporter* reporter) override;

    Live live() const override;
    std::optional<QString> codeText() const override { return w_.codeText(); }
    QString climateText() const override { return w_.climateText(); }
    QString resultText() const override;
    QString testReference() const override;
    void setTestReference(const QString& reference) override;
    bool hasSettings() const override { return true; }
    std::unique_ptr<SettingsModel> userSettings() override;
    bool hasSystemSettings() const override { return true; }
    std::unique_ptr<SettingsModel> systemSettings() override;

private:
    QString repairCalibrationDue();
    // Register 124 gets the service access value, and the write is waited for.
    void takeServiceAccess();

    wqnmb w_;
};

} // namespace corvane
