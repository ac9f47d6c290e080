#include "calibration/SharedRig.h"

namespace corvane::gui {

SharedRig::SharedRig(CRegistry settings, QObject* parent)
    : QObject(parent), store_(std::move(settings)) {}

void SharedRig::load() {
    // A computer without a stored rig keeps the record as it is; the mark
    // written for it is no fault the person could mend here.
    store_.load(record_);
}

} // namespace corvane::gui
