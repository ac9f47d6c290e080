#pragma once
// The reference systems of the Reference table, shown and edited one at a
// time: the sixteen limits of the shown system can be typed and are saved
// when the form moves on; the name and explanation come from the text
// table (keys 1000 + ID and 1100 + ID) and are never written back.

#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace corvane {

class TestDatabase;
class TextTable;

class ReferenceEditor {
public:
    static constexpr int limitCount = 16;
    enum class Move { First, Previous, Next, Last };

    ReferenceEditor(const TestDatabase& db, const TextTable& texts) : db_(db), texts_(texts) {}

    // Reads the systems in the order of their IDs and shows the first.
    // Throws DatabaseError when the table cannot be read.
    void open();
    int count() const { return static_cast<int>(ids_.size()); }
    int index() const { return index_; }
    // The shown system's ID; -1 without one.
    qint64 id() const;
    QString name() const;
    QString explanation() const;

    // Limit `i`: the lower limits of 4 .. 70 µm(c) at 0 .. 7, the upper ones
    // at 8 .. 15. The column and its label ("Upper Limit 14 µm(c)").
    static QString column(int i);
    static QString label(int i);
    QString limitText(int i) const { return typed_[static_cast<std::size_t>(i)]; }
    void setLimitText(int i, const QString& text) { typed_[static_cast<std::size_t>(i)] = text; }
    bool modified() const { return typed_ != stored_; }

    // Saves the typed limits (when one changed) and moves. When a limit
    // cannot be read or the engine refuses it, stays on the system with
    // the typed texts and gives the reason. Moving before the first or past
    // the last system stays there.
    std::optional<QString> move(Move move);
    std::optional<QString> save();

private:
    void show(int index);

    const TestDatabase& db_;
    const TextTable& texts_;
    std::vector<qint64> ids_;
    int index_ = -1;
    std::array<QString, limitCount> stored_;
    std::array<QString, limitCount> typed_;
};

} // namespace corvane
