#pragma once
// The calibration rig of this run: the one rig record that every open
// calibration window shows and edits ("all running calibrations"), where
// it is kept between runs, and the word to all windows that it changed
// (another rig was entered, a window applied its readings, the reference
// counts were entered), so that each shows the record's readings again.

#include "calibration/RigParameterStore.h"
#include "calibration/RigParameters.h"

#include <QObject>

namespace corvane::gui {

class SharedRig : public QObject {
    Q_OBJECT
public:
    explicit SharedRig(CRegistry settings, QObject* parent = nullptr);

    cal::RigParameters& record() { return record_; }
    const cal::RigParameterStore& store() const { return store_; }

    // Reads the stored rig (identifier, M, C) into the record, as every new
    // calibration window does.
    void load();
    // Tells every window that the record changed.
    void announce() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    cal::RigParameters record_;
    cal::RigParameterStore store_;
};

} // namespace corvane::gui
