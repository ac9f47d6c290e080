#pragma once
// A DatabaseUi that answers from a script and records what was shown.

#include "testdb/DatabaseUi.h"

#include <QStringList>


namespace corvane::test {

class ScriptedUi : public DatabaseUi {
public:
    QStringList errors;
    QStringList information;
    QStringList questions;
    bool answer = true;
    QStringList locations; // answers to locateDatabase, then cancel

    void showError(const QString& text) override { errors << text; }
    void showInformation(const QString& text) override { information << text; }
    bool confirm(const QString& question) override {
        questions << question;
        return answer;
    }
    std::optional<QString> locateDatabase() override {
        if (locations.isEmpty())
            return std::nullopt;
        return locations.takeFirst();
    }
};

} // namespace corvane::test
