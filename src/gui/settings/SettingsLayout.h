#pragma once
// Where a settings dialog puts the settings of its model: its title, its
// groups of labelled fields in tab order, and a button that opens a
// further dialog on the same model (the WQN's "Communications...").

#include <QString>

#include <memory>
#include <vector>

namespace corvane::gui {

struct SettingsLayout {
    enum class Control { Auto, Slider };
    struct Field {
        const char* setting;
        QString label; // for a check box its text
        Control control = Control::Auto;
    };
    struct Group {
        QString title;
        std::vector<Field> fields;
        int column = 0; // groups are stacked in columns side by side
        // More than 0: the fields form a table of this many columns, headed
        // by the model's column headings; each row is labelled by the label
        // of its first field.
        int gridColumns = 0;
    };

    QString title;
    unsigned dialog = 0; // the SettingDialog the layout shows
    std::vector<Group> groups;
    QString subDialogButton;
    std::shared_ptr<const SettingsLayout> subDialog;
};

} // namespace corvane::gui
