#pragma once
// A filter box of the test list: a drop-down list that asks for its entries
// only when it is first dropped down, so that building the columns of a
// large database reads no values.

#include <QComboBox>

namespace corvane::gui {

class FilterComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    // The width the box needs to show `text` in full, with its arrow.
    int widthFor(const QString& text) const;

Q_SIGNALS:
    void aboutToDropDown();
};

} // namespace corvane::gui
