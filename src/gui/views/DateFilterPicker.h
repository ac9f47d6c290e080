#pragma once
// A calendar for the from/to filter boxes of a date column: a button in the
// box opens it, and the day picked becomes the box's text in the stored form
// (from its first second, to its last one), applied at once.

#include <functional>

namespace corvane::gui {

class FilterComboBox;

enum class DateBound { From, To };

// Adds the calendar button to the editable `box`; `apply` runs once the
// picked day is in the box.
void attachDatePicker(FilterComboBox* box, DateBound bound, std::function<void()> apply);

} // namespace corvane::gui
