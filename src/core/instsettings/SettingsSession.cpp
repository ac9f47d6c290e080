/*
 * Picks the instrument object and the settings-model maker for an identified instrument's model
 * code, then on read() syncs that instrument and builds a model over it. open() chooses both in
 * the same branch, so the cast inside each maker always matches the instrument type made beside
 * it. read() must run before model(), since model_ stays empty until then. Each read() syncs again
 * and replaces the model with one made from the fields just read.
 */
#include "instsettings/SettingsSession.h"

#include "comms/IdentificationCycle.h"
#include "instruments/Kvt2mb.h"
#include "instruments/kvt3mb.h"
#include "instruments/wqnmb.h"
#include "instsettings/Kvt2Settings.h"
#include "instsettings/Kvt3Settings.h"
#include "instsettings/WqnSettings.h"

namespace corvane {

namespace {
// Every dialog bit at once, so a single model covers the user, system and communications settings
// and the rows that have no control.
constexpr unsigned everyDialog = UserDialog | SystemDialog | CommsDialog | NoControl;
} // namespace

std::unique_ptr<SettingsSession> SettingsSession::open(const InstrumentIdentity& identity,
                                                       std::shared_ptr<Crmb> mb) {
    auto s = std::make_unique<SettingsSession>(Made{});
    const int model = identity.modelCode;
    if (model == kvt3::modelCode) {
        s->instrument_ = std::make_unique<kvt3mb>(std::move(mb));
        s->makeModel_ = [](Instrument& i) {
            return std::make_unique<Kvt3Settings>(static_cast<kvt3&>(i), everyDialog);
        };
    } else if (model == wqn::hwuModel || model == wqn::yfeModel || model == wqn::yfe2Model) {
        s->instrument_ = std::make_unique<wqnmb>(std::move(mb));
        s->makeModel_ = [](Instrument& i) {
            return std::make_unique<WqnSettings>(static_cast<wqn&>(i), everyDialog);
        };
    } else if (model == kvt2::kvt2Model || model == kvt2::foj2Model) {
        s->instrument_ = std::make_unique<Kvt2mb>(std::move(mb), Kvt2mb::configuredWriteCode());
        // Only the KVT2 families read in this direction; the others keep readDirection_ at its
        // default of 0.
        s->readDirection_ = Instrument::ReadWithSettings;
        // The remote-control window's rule: the AS4059E Table 1 format is
        // offered when identity word 1 is 1.
        const int capabilities = identity.identityWord1 == 1 ? 1 : 0;
        const QString name = IdentificationCycle::familyName(model);
        // The capability value and family name are captured by value because the maker runs later,
        // in read(); it puts the capability into the synced instrument just before the model
        // copies its fields.
        s->makeModel_ = [capabilities, name](Instrument& i) {
            auto& k = static_cast<kvt2&>(i);
            k.set.capabilities = capabilities;
            return std::make_unique<Kvt2Settings>(k, everyDialog, name);
        };
    } else {
        return nullptr;
    }
    return s;
}

SettingsSession::~SettingsSession() = default;

SettingsModel& SettingsSession::read() {
    // Syncing comes first so that the model, which copies the instrument's fields when it is made,
    // starts from what the unit holds now.
    instrument_->sync(readDirection_);
    model_ = makeModel_(*instrument_);
    return *model_;
}

} // namespace corvane
