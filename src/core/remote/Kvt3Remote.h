/*
 * Declares the RemoteFamily for the KVT3 over a kvt3mb, which also owns the Crmb. Actions are not
 * queued, so a newer request replaces one still waiting.
 */
#pragma once
// The KVT3 portable counter (model 54239) under remote control.

#include "instruments/kvt3mb.h"
#include "remote/RemoteFamily.h"

namespace corvane {

class Kvt3Remote final : public RemoteFamily {
public:
    explicit Kvt3Remote(std::shared_ptr<Crmb> mb);

    QString windowTitle() const override;
    // setTestReference cuts the reference to this length.
    int referenceLength() const override { return 32; }
    Instrument& instrument() override { return k_; }
    // There is no separate Crmb pointer here: the Modbus master is reached through k_.
    Crmb& modbus() override { return k_.modbus(); }
    bool serves(int modelCode) const override;
    // With false, RemoteControl::request keeps only the latest action asked for.
    bool queuesActions() const override { return false; }
    std::optional<int> commandCode(RemoteAction action) const override;
    QStringList repairOnOpening() override;
    std::unique_ptr<LogDownload> makeDownload(RecordImporter& importer,
                                              ImportReporter* reporter) override;

    Live live() const override;
    std::optional<QString> codeText() const override { return k_.codeText(); }
    QString climateText() const override { return k_.climateText(); }
    QString resultText() const override;
    QString testReference() const override;
    void setTestReference(const QString& reference) override;
    bool hasSettings() const override { return true; }
    std::unique_ptr<SettingsModel> userSettings() override;

private:
    kvt3mb k_;
};

} // namespace corvane
