/*
 * Lists the four calibration document types in the order they are offered. Each entry names its
 * action, its title and filter text, its extension, a test of model codes, a factory for its
 * window, and a check of a file. ofFile() finds a type by a file's extension, and fileFilters()
 * joins every type's filter for an open dialog.
 */
#include "calibration/CalibrationTypes.h"

#include "calibration/CcalFOJView.h"
#include "calibration/CcalKVT3View.h"
#include "calibration/CcalKVTView.h"
#include "calibration/CcalWQNView.h"
#include "instruments/kvt2.h"
#include "instruments/kvt3.h"
#include "instruments/wqn.h"

#include <QFileInfo>
#include <QStringList>

#include <array>

namespace corvane::gui {

namespace {

// One template gives every view type a factory with the same signature, so it fits the Type's
// function pointer.
template <class View>
QDialog* makeWindow(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db, DocumentRegistry* registry,
                    QWidget* parent, const QString& file) {
    auto* view = new View(std::move(connection), rig, db, registry, parent);
    // The file is handed to the window only when a path is given.
    if (!file.isEmpty())
        view->takeFile(file);
    return view;
}

bool isKvt3(int modelCode) { return modelCode == kvt3::modelCode; }

bool isKvt2(int modelCode) { return modelCode == kvt2::kvt2Model; }

// A single WQN type calibrates all three of these model codes.
bool isWqn(int modelCode) {
    return modelCode == wqn::hwuModel || modelCode == wqn::yfeModel || modelCode == wqn::yfe2Model;
}

bool isFoj(int modelCode) { return modelCode == kvt2::foj2Model; }

// The array order is the offered order, and ofFile returns the first entry whose extension
// matches.
const std::array<CalibrationTypes::Type, 4> types{{
    {"newKvt3Calibration", Str::Kvt3CalibrationTitle, Str::Kvt3CalibrationFiles, "kvt3cal", isKvt3,
     makeWindow<CcalKVT3View>, CcalKVT3View::fileFault},
    {"newKvt2Calibration", Str::Kvt2CalibrationTitle, Str::Kvt2CalibrationFiles, "kvtcal", isKvt2,
     makeWindow<CcalKVTView>, CcalKVTView::fileFault},
    {"newWqnCalibration", Str::WqnCalibrationTitle, Str::WqnCalibrationFiles, "wqncal", isWqn,
     makeWindow<CcalWQNView>, CcalWQNView::fileFault},
    {"newFojCalibration", Str::FojCalibrationTitle, Str::FojCalibrationFiles, "fojcal", isFoj,
     makeWindow<CcalFOJView>, CcalFOJView::fileFault},
}};

} // namespace

std::span<const CalibrationTypes::Type> CalibrationTypes::all() { return types; }

const CalibrationTypes::Type* CalibrationTypes::ofFile(const QString& path) {
    // The suffix is the text after the last dot, so "a.b.kvtcal" gives "kvtcal".
    const QString suffix = QFileInfo(path).suffix();
    for (const Type& t : types) {
        // The comparison ignores case, so "RUN.KVTCAL" selects the KVT2 type; a name with no
        // extension matches none and gives nullptr.
        if (suffix.compare(QLatin1StringView(t.extension), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QString CalibrationTypes::fileFilters() {
    QStringList filters;
    for (const Type& t : types)
        filters << builtinText(t.filter);
    // Qt separates filters with ";;", so the open dialog offers each type as its own entry.
    return filters.join(QStringLiteral(";;"));
}

} // namespace corvane::gui
