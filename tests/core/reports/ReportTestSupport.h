#pragma once
// A template test database and a text table with the numbered lists of the
// report forms, for the report tests.

#include "lang/TextTable.h"

#include "../exchange/ImportTestSupport.h"

namespace corvane::test {

// Items of the language file: {key, text}.
inline void addTexts(TextTable& texts, std::initializer_list<std::pair<int, const char*>> items) {
    QStringList lines{QStringLiteral("<Translations>")};
    for (const auto& [key, text] : items) {
        lines << QStringLiteral("<MLItem>") << QStringLiteral("<ID>%1</ID>").arg(key)
              << QStringLiteral("<Default>%1</Default>").arg(QString::fromUtf8(text)) << QStringLiteral("</MLItem>");
    }
    texts.read(lines);
}

inline void addReportLists(TextTable& texts) {
    addTexts(texts, {{3001, "Bottle sample"}, {3002, "Online"}, {3003, "Sampling valve"},
                     {2001, "Too many bubbles"}, {2002, "Sample too dark"},
                     {1001, "None"}, {1002, "Band 15/13/10"}, {1003, "Band 16/14/11"},
                     {1102, "Target 15/13/10"}, {1103, "Target 16/14/11"}});
}

} // namespace corvane::test
