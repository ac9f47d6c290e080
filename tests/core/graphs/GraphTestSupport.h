#pragma once
// A template test database with tests added column by column, and a view
// document over it, for the graph data tests.

#include "exchange/ExchangeTimestamp.h"
#include "lang/TextTable.h"

#include "viewdoc/CKVTDoc.h"
#include "viewdoc/DocumentRegistry.h"

#include "../exchange/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::test {

class GraphFixture : public ::testing::Test {
protected:
    TestEnvironment env;
    TemplateDatabase t{env};
    TextTable texts;
    DocumentRegistry registry;

    // A test taken `minute` minutes after 1 March 2021, with `values`.
    qint64 addTest(int minute, ColumnValues values) {
        const QDateTime time(QDate(2021, 3, 1), QTime(8, 0), Qt::UTC);
        values.emplace_back(QStringLiteral("DateTime"), ExchangeTimestamp::storedText(time.addSecs(60LL * minute)));
        return t.db.insert(QStringLiteral("Log"), values);
    }
    std::unique_ptr<CKVTDoc> newDoc(const QStringList& codeFields = {"ID", "ISO4", "ISO6", "ISO14"}) {
        auto doc = std::make_unique<CKVTDoc>(t.db, texts, registry);
        doc->OnNewDocument(codeFields);
        return doc;
    }
};

} // namespace corvane::test
