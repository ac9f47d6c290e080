#pragma once
// One control of a report form: the column of the test it shows, its label
// and unit as the form writes them, and how it is entered.

#include <QString>

#include <vector>

namespace corvane {

struct ReportField {
    enum class Kind {
        Shown,     // read-only text
        Edit,      // one line of text or a number, typed in
        Notes,     // several lines of text
        Check,     // a tick box (stored -1 or 0)
        List,      // one entry of a numbered list, stored as position + 1
        Reference, // one reference system of the Reference table, by its ID
    };

    QString column;
    QString label;
    QString unit;
    Kind kind = Kind::Shown;
    // The text-table key of the list's first entry (List only).
    int firstKey = 0;

    bool editable() const { return kind != Kind::Shown; }
};

// A framed group of controls; an untitled group has no frame.
struct ReportGroup {
    QString title;
    std::vector<ReportField> fields;
    // A frame printed empty, for pasting a picture or signing.
    bool emptyFrame = false;
    // The frame holds the test's size-distribution chart.
    bool chart = false;
};

} // namespace corvane
