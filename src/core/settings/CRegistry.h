#pragma once
// A settings store: the per-user or the per-machine values of the program,
// kept in INI files (AppPaths). The per-machine store reads its writable
// overlay first, then the system file an installer wrote; it writes to the
// overlay only. The stores never read from each other.
//
// INI files keep no types: a number is a value that reads as a whole number,
// and every value reads as text. Values of the wrong type count as absent
// (numbers read as -1, texts as empty). Every write is checked: a write that
// did not reach the file returns false and the caller reports it.

#include <QList>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

class CRegistry {
public:
    enum class Root { CurrentUser, LocalMachine };

    explicit CRegistry(Root root = Root::CurrentUser);

    void set_root(Root root) { root_ = root; }
    // A sub-key below the program's key ("Software\\Haldrin\\Corvane-View"),
    // which is the store's top level; other paths become groups of the file.
    void set_sub_key(const QString& path);

    bool has_text(const QString& name) const;
    QString read_text(const QString& name) const;
    bool write_text(const QString& name, const QString& value) const;

    bool has_number(const QString& name) const;
    int read_number(const QString& name) const; // -1 when absent or not a number
    bool write_number(const QString& name, int value) const;

    // A list written as "0,4,1"; reading accepts blanks and other separators
    // that a person may have typed between the numbers.
    QList<int> read_number_list(const QString& name) const;
    bool write_number_list(const QString& name, const QList<int>& list) const;

    bool remove(const QString& name) const;

    // Text of the last failed write, for the message to the user.
    QString lastError() const { return lastError_; }

private:
    std::unique_ptr<QSettings> openForRead(const QString& file) const;
    std::optional<QString> rawValue(const QString& name) const;
    bool write(const QString& name, const QString& value) const;
    QString key(const QString& name) const;

    Root root_;
    QString group_;
    mutable QString lastError_;
};

} // namespace corvane
