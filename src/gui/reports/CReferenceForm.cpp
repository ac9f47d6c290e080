/*
 * Builds the pane that edits reference systems through a ReferenceEditor: read-only ID, name and
 * explanation, a grid of sixteen line edits (a count row and an upper-limit row under eight
 * sizes), four move buttons and "Enter >". The constructor opens the editor under a wait cursor
 * and shows whatever system it then holds. Every move, and the destructor, first copies all
 * sixteen edit texts into the editor, so the editor saves what is on screen. Failures go to
 * problem_, a message box unless replaced, and a refused save leaves the form showing the typed
 * text because showSystem is skipped.
 */
#include "reports/CReferenceForm.h"

#include "testdb/DatabaseError.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::gui {

namespace {

// Headings of the eight grid columns; column c heads edits c and c + 8.
const char* const sizes[] = {"4", "6", "14", "21", "25", "38", "50", "70"};

} // namespace

CReferenceForm::CReferenceForm(const TestDatabase& db, const TextTable& texts, QWidget* parent)
    : QWidget(parent), editor_(db, texts), id_(new QLineEdit), name_(new QLineEdit),
      explanation_(new QPlainTextEdit), position_(new QLabel), enter_(new QPushButton(tr("Enter >"))) {
    setObjectName(QStringLiteral("CReferenceForm"));
    setWindowTitle(builtinText(Str::EditReferenceDataTitle));
    // The box is parented to the form only once the form is visible; during construction it is not
    // yet shown, so an open failure gets a box with no parent.
    problem_ = [this](const QString& text) { QMessageBox::warning(isVisible() ? this : nullptr, windowTitle(), text); };
    id_->setReadOnly(true);
    // Name and explanation come from the language file; they are shown, not stored.
    name_->setReadOnly(true);
    explanation_->setReadOnly(true);
    // At most four text lines tall.
    explanation_->setMaximumHeight(fontMetrics().lineSpacing() * 4);

    auto* names = new QGridLayout;
    names->addWidget(new QLabel(tr("ID")), 0, 0);
    names->addWidget(id_, 0, 1);
    names->addWidget(new QLabel(tr("Description")), 1, 0);
    names->addWidget(name_, 1, 1);
    names->addWidget(new QLabel(tr("Explanation")), 2, 0, Qt::AlignTop);
    names->addWidget(explanation_, 2, 1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("\u00b5m(c)")), 0, 0);
    grid->addWidget(new QLabel(tr("Count")), 1, 0);
    grid->addWidget(new QLabel(tr("Upper Limit")), 2, 0);
    for (int c = 0; c < 8; ++c) {
        grid->addWidget(new QLabel(QString::fromLatin1(sizes[c])), 0, c + 1, Qt::AlignHCenter);
        for (int row = 0; row < 2; ++row) {
            auto* edit = new QLineEdit;
            // Edits are numbered row by row, count row 0..7 then upper-limit row 8..15; row 1,
            // column 2 gives 10. ReferenceEditor::column(i) names the control, and i is the index
            // passed to setLimitText and limitText.
            const int i = row * 8 + c;
            edit->setObjectName(ReferenceEditor::column(i));
            edit->setAlignment(Qt::AlignRight);
            // Wide enough for eight digits.
            edit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
            limits_[static_cast<std::size_t>(i)] = edit;
            grid->addWidget(edit, row + 1, c + 1);
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(tr("Move")));
    const std::pair<const char*, ReferenceEditor::Move> moves[] = {{"<<", ReferenceEditor::Move::First},
                                                                   {"<", ReferenceEditor::Move::Previous},
                                                                   {">", ReferenceEditor::Move::Next},
                                                                   {">>", ReferenceEditor::Move::Last}};
    for (const auto& [text, m] : moves) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        // Buttons are stored by the enum value cast to an index, which button() reads back the
        // same way.
        moves_[static_cast<std::size_t>(m)] = b;
        // The structured binding is copied into the capture by name, since a structured binding
        // cannot be captured directly before C++20.
        connect(b, &QPushButton::clicked, this, [this, m = m] { move(m); });
        buttons->addWidget(b);
    }
    buttons->addWidget(position_);
    buttons->addStretch();
    buttons->addWidget(enter_);
    // "Enter >" behaves as ">": it saves the typed limits and advances.
    connect(enter_, &QPushButton::clicked, this, [this] { move(ReferenceEditor::Move::Next); });

    auto* box = new QGroupBox(windowTitle());
    auto* inner = new QVBoxLayout(box);
    inner->addLayout(names);
    inner->addLayout(grid);
    inner->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);

    // The wait cursor covers only open() and is restored on both paths before any message is
    // shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        editor_.open();
    } catch (const DatabaseError& e) {
        QApplication::restoreOverrideCursor();
        problem_(e.text());
        // Even after a failed open the fields are filled from the editor, so with no system (id
        // below zero) the limits come out disabled.
        showSystem();
        return;
    }
    QApplication::restoreOverrideCursor();
    showSystem();
}

CReferenceForm::~CReferenceForm() {
    // Closing the pane keeps the typed limits, as moving does.
    for (int i = 0; i < ReferenceEditor::limitCount; ++i)
        editor_.setLimitText(i, limits_[static_cast<std::size_t>(i)]->text());
    // save() returns a problem text only when the save failed; it is reported together with the
    // system's id.
    if (const auto problem = editor_.save())
        problem_(printfFormat(builtinText(Str::ReferenceNotSaved), {editor_.id(), *problem}));
}

QPushButton* CReferenceForm::button(ReferenceEditor::Move move) const {
    return moves_[static_cast<std::size_t>(move)];
}

void CReferenceForm::move(ReferenceEditor::Move m) {
    for (int i = 0; i < ReferenceEditor::limitCount; ++i)
        editor_.setLimitText(i, limits_[static_cast<std::size_t>(i)]->text());
    try {
        if (const auto problem = editor_.move(m)) {
            problem_(printfFormat(builtinText(Str::ReferenceNotSaved), {editor_.id(), *problem}));
            // Leaving without showSystem keeps the typed text on screen for correction.
            return;
        }
    } catch (const DatabaseError& e) {
        problem_(e.text());
        return;
    }
    showSystem();
}

void CReferenceForm::showSystem() {
    // An id below zero means no system is held: the ID box is emptied and every limit edit
    // disabled.
    const bool shown = editor_.id() >= 0;
    id_->setText(shown ? QString::number(editor_.id()) : QString());
    name_->setText(editor_.name());
    explanation_->setPlainText(editor_.explanation());
    for (int i = 0; i < ReferenceEditor::limitCount; ++i) {
        limits_[static_cast<std::size_t>(i)]->setText(editor_.limitText(i));
        limits_[static_cast<std::size_t>(i)]->setEnabled(shown);
    }
    // index() counts from zero; index 0 of 12 systems is shown as 1 and 12.
    position_->setText(printfFormat(builtinText(Str::ReferenceRecordPosition), {editor_.index() + 1, editor_.count()}));
}

} // namespace corvane::gui
