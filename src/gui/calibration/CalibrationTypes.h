#pragma once
// The calibration document types the desktop program offers while
// calibration access is granted, in the order they are offered: each with
// its name, its file extension and filter, the instruments it calibrates
// (by their model codes) and the window that calibrates one on a
// connection the Connect dialog identified.

#include "text/Str.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>

class QDialog;
class QWidget;

namespace corvane {
class Crmb;
class DocumentRegistry;
class TestDatabase;
} // namespace corvane

namespace corvane::gui {

class SharedRig;

class CalibrationTypes {
public:
    struct Type {
        const char* name; // the action's object name
        Str title;
        Str filter;
        const char* extension;
        bool (*calibrates)(int modelCode);
        // The window on `connection`; with `file`, one that shows that
        // calibration file (read before with fileFault) and takes it to the
        // instrument as far as the file may.
        QDialog* (*window)(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db,
                           DocumentRegistry* registry, QWidget* parent, const QString& file);
        // Why `file` is no calibration file of the type, or nothing.
        std::optional<QString> (*fileFault)(const QString& file);
    };

    static std::span<const Type> all();
    // The type of a calibration file by its extension; nullptr for none.
    static const Type* ofFile(const QString& path);
    // The file dialog's filters of every type, for File > Open.
    static QString fileFilters();
};

} // namespace corvane::gui
