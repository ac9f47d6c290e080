#pragma once
// Edit Reference Data: the reference systems shown one at a time in the
// side pane, their sixteen limits editable. Moving (<<, <, >, >>) and
// "Enter >" save the typed limits first; a limit that is not a whole number
// keeps the form on its system with the typed text.

#include "reports/ReferenceEditor.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane::gui {

class CReferenceForm : public QWidget {
    Q_OBJECT
public:
    CReferenceForm(const TestDatabase& db, const TextTable& texts, QWidget* parent = nullptr);
    ~CReferenceForm() override;

    const ReferenceEditor& editor() const { return editor_; }
    QLineEdit* limitEdit(int i) const { return limits_[static_cast<std::size_t>(i)]; }
    QPushButton* button(ReferenceEditor::Move move) const;
    QPushButton* enterButton() const { return enter_; }
    void setProblemHandler(std::function<void(const QString&)> handler) { problem_ = std::move(handler); }

private:
    void move(ReferenceEditor::Move move);
    void showSystem();

    ReferenceEditor editor_;
    QLineEdit* id_;
    QLineEdit* name_;
    QPlainTextEdit* explanation_;
    QLabel* position_;
    std::array<QLineEdit*, ReferenceEditor::limitCount> limits_{};
    std::array<QPushButton*, 4> moves_{};
    QPushButton* enter_;
    std::function<void(const QString&)> problem_;
};

} // namespace corvane::gui
