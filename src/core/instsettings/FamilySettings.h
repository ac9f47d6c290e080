#pragma once
// The part of a settings model that is the same for every family: the
// working copy of the family's fields, its table of settings, and the
// changed settings put back into the instrument object before it is
// written. F is the record the table is bound to (kvt3, wqn, kvt2::Set).

#include "instruments/Instrument.h"
#include "instsettings/DetachedFields.h"
#include "instsettings/SettingRow.h"
#include "instsettings/SettingsModel.h"

#include <span>

namespace corvane {

template <class F>
class FamilySettings : public SettingsModel {
protected:
    // `live` is the instrument's record as last read from `instrument`.
    FamilySettings(Instrument& instrument, F& live, std::span<const SettingRow<F>> rows, unsigned dialogs)
        : SettingsModel(dialogs), instrument_(instrument), live_(live), work_(live), rows_(rows) {}

    // To be called by the family's constructor after its opening fixes.
    void openWithUnitValues() {
        Snapshot unit;
        for (const auto& r : rows_)
            unit.push_back(r.get(live_, r.info.type));
        opened(std::move(unit));
    }

    std::size_t rowCount() const override { return rows_.size(); }
    const SettingInfo& info(std::size_t row) const override { return rows_[row].info; }
    SettingValue value(std::size_t row) const override { return rows_[row].get(work_, rows_[row].info.type); }
    void setValue(std::size_t row, const SettingValue& v) override {
        rows_[row].set(work_, rows_[row].info.type, v);
    }

    // Puts the changed rows into the live record; the family then writes.
    void putChanged(const std::vector<std::size_t>& changed) {
        for (const std::size_t i : changed)
            rows_[i].set(live_, rows_[i].info.type, value(i));
    }

    Instrument& instrument() { return instrument_; }
    F& live() { return live_; }
    F& work() { return work_; }
    const F& work() const { return work_; }

private:
    Instrument& instrument_;
    F& live_;
    WorkingFields<F> work_;
    std::span<const SettingRow<F>> rows_;
};

} // namespace corvane
