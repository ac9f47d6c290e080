/*
 * Builds a settings dialog from a SettingsLayout, binding one control per field to a setting of a
 * SettingsModel. Groups are placed in columns by their column index; each field records a Bound
 * (setting, control, label, layout) in bound_, and each group records its Bound indices. Control
 * changes go through take, which sets the model's text, shows or hides a refusal and refreshes
 * every control from the model; refreshing_ drops the signals that refresh itself raises. Line
 * edits commit on editingFinished, and takeEdits commits any still pending before OK or a sub
 * dialog; Cancel restores the snapshot when nested, else cancels the model, and edit() writes the
 * model after OK.
 */
#include "settings/SettingsDlg.h"

#include "settings/SettingsLayouts.h"

#include "instruments/Instrument.h"
#include "text/Str.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::gui {

namespace {

// Text not in HH:mm:ss form gives an invalid QTime.
QTime timeOf(const QString& text) { return QTime::fromString(text, QStringLiteral("HH:mm:ss")); }

// Seconds since midnight; 01:02:03 gives 3723.
int secondsOf(const QTime& t) { return t.msecsSinceStartOfDay() / 1000; }

// The longest text a line edit of `s` shows, so that a form column never
// squeezes a value out of sight; none for texts of no fixed width.
QString widestValue(const SettingInfo& s) {
    switch (s.type) {
    case SettingType::Clock: return QStringLiteral("0000-00-00 00:00:00");
    case SettingType::Hex: return QStringLiteral("DDDDDDDD");
    // Text fields get max characters of M, but no more than 16.
    case SettingType::Text: return QString(static_cast<qsizetype>(std::min<std::int64_t>(s.max, 16)), u'M');
    // R100 values are in hundredths, so the minimum is shown with two decimals: −250 gives
    // "-2.50".
    case SettingType::R100: return QString::number(static_cast<double>(s.min) / 100.0, 'f', 2);
    case SettingType::Display:
    case SettingType::ClassSet: return {};
    // The longer of min and max as digits: −1000 .. 500 gives "-1000".
    default: {
        const QString low = QString::number(s.min);
        const QString high = QString::number(s.max);
        return low.size() > high.size() ? low : high;
    }
    }
}

} // namespace

SettingsDlg::SettingsDlg(SettingsModel& model, SettingsLayout layout, bool nested, QWidget* parent)
    : QDialog(parent), model_(model), layout_(std::move(layout)), nested_(nested), opened_(model.snapshot()),
      problem_(new QLabel(this)) {
    setWindowTitle(layout_.title);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00020"));
    problem_->hide();

    auto* columns = new QHBoxLayout;
    std::vector<QVBoxLayout*> column;
    for (const auto& group : layout_.groups) {
        // Columns are created on demand: the first group with column 2 creates columns 0, 1 and 2.
        while (static_cast<int>(column.size()) <= group.column) {
            column.push_back(new QVBoxLayout);
            columns->addLayout(column.back());
        }
        addGroup(group, column[static_cast<std::size_t>(group.column)]);
    }
    // A stretch at the bottom of each column keeps its groups at the top.
    for (QVBoxLayout* c : column)
        c->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    const struct {
        SettingsModel::Action action;
        QString text;
        const char* name;
    } actions[] = {{SettingsModel::Action::SetClock, tr("Set Cloc&k"), "setClock"},
                   {SettingsModel::Action::UseDefaults, tr("Use &Defaults"), "useDefaults"},
                   {SettingsModel::Action::InitialiseAll, tr("&Initialise All"), "initialiseAll"}};
    for (const auto& a : actions) {
        // Only the actions the model offers for this dialog get a button.
        if (!model_.offers(a.action, layout_.dialog))
            continue;
        QPushButton* b = buttons->addButton(a.text, QDialogButtonBox::ResetRole);
        b->setObjectName(QLatin1StringView(a.name));
        // Not auto-default, so Enter still triggers OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, action = a.action] {
            model_.perform(action);
            refresh();
        });
    }
    if (layout_.subDialog) {
        QPushButton* b = buttons->addButton(layout_.subDialogButton, QDialogButtonBox::ResetRole);
        b->setObjectName(QStringLiteral("subDialog"));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this] {
            // Pending line-edit texts are committed first; a refused one keeps this dialog open on
            // it.
            if (!takeEdits())
                return;
            // Nested, so cancelling the sub dialog restores the model as it was when the sub
            // dialog opened, not the whole session.
            SettingsDlg sub(model_, *layout_.subDialog, true, this);
            sub.exec();
            refresh();
        });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(columns);
    layoutBox->addWidget(problem_);
    layoutBox->addWidget(buttons);
    // Fills every control from the model once all are laid out.
    refresh();
}

void SettingsDlg::addGroup(const SettingsLayout::Group& group, QLayout* column) {
    auto* box = new QGroupBox(group.title, this);
    BoundGroup bg{box, {}, {}};
    QFormLayout* form = nullptr;
    QGridLayout* grid = nullptr;
    // In a grid the first row holds one heading per grid column, filled by refresh from the
    // model's column headings.
    if (group.gridColumns > 0) {
        grid = new QGridLayout(box);
        for (int c = 0; c < group.gridColumns; ++c) {
            auto* heading = new QLabel(box);
            heading->setAlignment(Qt::AlignCenter);
            grid->addWidget(heading, 0, c + 1);
            bg.headings.push_back(heading);
        }
    } else {
        form = new QFormLayout(box);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    }
    int index = 0;
    for (const auto& field : group.fields) {
        const SettingInfo* s = model_.find(QString::fromLatin1(field.setting));
        // Fields whose setting the model lacks are skipped without advancing index, so the grid
        // leaves no hole.
        if (!s)
            continue;
        QWidget* control = makeControl(*s, field);
        QLabel* label = nullptr;
        // A flag carries its label on the check box itself.
        if (s->type != SettingType::Flag) {
            label = new QLabel(field.label, box);
            label->setBuddy(control);
        }
        if (grid) {
            // With three grid columns, field 4 lands in row 2, grid column 2; only the first field
            // of a row shows its label, in column 0.
            const int row = index / group.gridColumns + 1;
            const int col = index % group.gridColumns;
            if (col == 0)
                grid->addWidget(label, row, 0);
            else
                label->hide();
            grid->addWidget(control, row, col + 1);
            if (col != 0)
                label = nullptr;
        } else if (label) {
            form->addRow(label, control);
        } else {
            form->addRow(control);
        }
        // The Bound's index is taken before the push, so it points at the entry added next.
        bg.fields.push_back(bound_.size());
        // The layout is kept so showValue can hide a whole form row, label included.
        bound_.push_back({s, control, label, grid ? static_cast<QLayout*>(grid) : form});
        ++index;
    }
    groups_.push_back(std::move(bg));
    column->addWidget(box);
}

QWidget* SettingsDlg::makeControl(const SettingInfo& s, const SettingsLayout::Field& field) {
    const QString name = QString::fromLatin1(s.name);
    QWidget* control = nullptr;
    switch (s.type) {
    case SettingType::Flag: {
        auto* box = new QCheckBox(field.label, this);
        // s is captured by reference, so the model's setting entry must outlive the dialog.
        connect(box, &QCheckBox::toggled, this, [this, &s](bool on) {
            take(s, on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        control = box;
        break;
    }
    case SettingType::Choice: {
        auto* combo = new QComboBox(this);
        // activated fires only on the user's choice, not on setCurrentIndex in refresh; the chosen
        // item's data value is stored as its number text.
        connect(combo, &QComboBox::activated, this, [this, &s, combo](int index) {
            take(s, QString::number(combo->itemData(index).toLongLong()));
        });
        control = combo;
        break;
    }
    case SettingType::TimeOfDay: {
        auto* picker = new QTimeEdit(this);
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        picker->setMinimumTime(QTime(0, 0).addSecs(static_cast<int>(s.min)));
        // A maximum of 86400 or more is clamped to 23:59:59, since QTime wraps at midnight and
        // adding 86400 seconds would give 00:00.
        picker->setMaximumTime(s.max >= 86400 ? QTime(23, 59, 59) : QTime(0, 0).addSecs(static_cast<int>(s.max)));
        connect(picker, &QTimeEdit::timeChanged, this, [this, &s](const QTime& t) {
            take(s, QString::number(secondsOf(t)));
        });
        control = picker;
        break;
    }
    default:
        if (field.control == SettingsLayout::Control::Slider) {
            auto* slider = new QSlider(Qt::Horizontal, this);
            slider->setRange(static_cast<int>(s.min), static_cast<int>(s.max));
            slider->setPageStep(1);
            slider->setTickPosition(QSlider::TicksBelow);
            // valueChanged also fires on setValue during refresh; take drops those calls through
            // refreshing_.
            connect(slider, &QSlider::valueChanged, this, [this, &s](int v) { take(s, QString::number(v)); });
            control = slider;
            break;
        }
        auto* edit = new QLineEdit(this);
        if (const QString widest = widestValue(s); !widest.isEmpty())
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(widest)
                                  + edit->fontMetrics().averageCharWidth() * 2);
        // Read-only settings, clocks and display values cannot be edited or focused.
        if (s.readOnly || s.type == SettingType::Clock || s.type == SettingType::Display) {
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            // Shown on the window's colour, so that it does not look editable.
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        } else {
            if (s.type == SettingType::Text)
                edit->setMaxLength(static_cast<int>(s.max));
            if (s.type == SettingType::ClassSet)
                edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000A/000B/000C/000D/000E/000F"))
                                      + edit->fontMetrics().averageCharWidth() * 2);
            if (s.type == SettingType::Hex) {
                edit->setMaxLength(8);
                // Up to eight hex digits, either case.
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), edit));
            }
            connect(edit, &QLineEdit::editingFinished, this, [this, &s, edit] {
                // Only a changed text is committed, so leaving an untouched edit does not set the
                // model.
                if (edit->text() != model_.text(QString::fromLatin1(s.name)))
                    take(s, edit->text());
            });
        }
        control = edit;
        break;
    }
    control->setObjectName(name);
    return control;
}

void SettingsDlg::take(const SettingInfo& s, const QString& text) {
    // Ignores signals raised while refresh writes values into the controls.
    if (refreshing_)
        return;
    // setText returns a refusal text only when the value was not taken; it is shown under the
    // groups and hidden again on success.
    if (const auto refused = model_.setText(QString::fromLatin1(s.name), text)) {
        problem_->setText(*refused);
        problem_->show();
    } else {
        problem_->hide();
    }
    // Refreshing even after a refusal puts the model's value back into the control.
    refresh();
}

bool SettingsDlg::takeEdits() {
    for (const Bound& b : bound_) {
        auto* edit = qobject_cast<QLineEdit*>(b.control);
        // Only visible, enabled, editable line edits can hold uncommitted text.
        if (!edit || edit->isReadOnly() || !edit->isEnabled() || edit->isHidden())
            continue;
        if (edit->text() == model_.text(QString::fromLatin1(b.info->name)))
            continue;
        if (const auto refused = model_.setText(QString::fromLatin1(b.info->name), edit->text())) {
            problem_->setText(*refused);
            problem_->show();
            edit->setFocus();
            edit->selectAll();
            // The first refusal stops the pass, with its edit focused and its text selected for
            // correction.
            return false;
        }
    }
    return true;
}

void SettingsDlg::showValue(const Bound& b) {
    const QString name = QString::fromLatin1(b.info->name);
    const QString text = model_.text(name);
    if (auto* box = qobject_cast<QCheckBox*>(b.control)) {
        box->setChecked(text == QLatin1String("1"));
    } else if (auto* combo = qobject_cast<QComboBox*>(b.control)) {
        const auto items = model_.items(*b.info);
        // The combo is rebuilt only when its items differ in count, text or value from the
        // model's.
        bool same = combo->count() == static_cast<int>(items.size());
        for (int i = 0; same && i < combo->count(); ++i)
            same = combo->itemText(i) == items[static_cast<std::size_t>(i)].text
                   && combo->itemData(i).toLongLong() == items[static_cast<std::size_t>(i)].value;
        if (!same) {
            combo->clear();
            for (const auto& item : items)
                combo->addItem(item.text, QVariant::fromValue<qlonglong>(item.value));
        }
        combo->setCurrentIndex(model_.currentItem(name));
    } else if (auto* picker = qobject_cast<QTimeEdit*>(b.control)) {
        picker->setTime(timeOf(text));
    } else if (auto* slider = qobject_cast<QSlider*>(b.control)) {
        slider->setValue(text.toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(b.control)) {
        // Set only when different, so an unchanged edit keeps its cursor and selection.
        if (edit->text() != text)
            edit->setText(text);
    }
    const bool visible = model_.visible(*b.info);
    // In a form layout the whole row, label included, is hidden; elsewhere only the control.
    if (auto* form = qobject_cast<QFormLayout*>(b.layout))
        form->setRowVisible(b.control, visible);
    else
        b.control->setVisible(visible);
    b.control->setEnabled(model_.enabled(*b.info));
    if (b.label)
        b.label->setEnabled(b.control->isEnabled());
    b.control->setToolTip(model_.toolTip(*b.info));
}

void SettingsDlg::refresh() {
    refreshing_ = true;
    for (const Bound& b : bound_)
        showValue(b);
    const QStringList headings = model_.columnHeadings();
    for (const BoundGroup& g : groups_) {
        bool any = false;
        for (std::size_t i = 0; i < g.fields.size(); ++i) {
            const Bound& b = bound_[g.fields[i]];
            const bool visible = model_.visible(*b.info);
            any = any || visible;
            // Heading i follows the visibility of the group's i-th field, which in a grid is the
            // field in that column of the first row.
            if (i < g.headings.size()) {
                g.headings[i]->setText(headings.value(static_cast<qsizetype>(i)));
                g.headings[i]->setVisible(visible);
            }
        }
        // A group box with no visible field is hidden.
        g.box->setVisible(any);
    }
    refreshing_ = false;
}

void SettingsDlg::accept() {
    // OK does nothing while a typed value is refused.
    if (!takeEdits())
        return;
    QDialog::accept();
}

void SettingsDlg::reject() {
    if (nested_)
        model_.restore(opened_);
    else
        model_.cancel();
    QDialog::reject();
}

bool SettingsDlg::edit(SettingsModel& model, unsigned dialog, QWidget* parent) {
    // Not nested, so Cancel calls the model's cancel.
    SettingsDlg dlg(model, SettingsLayouts::forModel(model, dialog), false, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    try {
        // Each message write returns is shown in turn; a lost link gives a warning and false even
        // though the dialog was accepted.
        for (const QString& message : model.write())
            QMessageBox::information(parent, dlg.windowTitle(), message);
    } catch (const LinkLost&) {
        QMessageBox::warning(parent, dlg.windowTitle(), builtinText(Str::SettingsNotWritten));
        return false;
    }
    return true;
}

} // namespace corvane::gui
