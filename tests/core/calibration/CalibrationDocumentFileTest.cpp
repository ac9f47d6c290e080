#include "TestEnvironment.h"
#include "calibration/CalibrationDocumentFile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::cal;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A document whose file contents the test changes as a procedure would.
class CalibrationDocumentFileTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    QByteArray contents = QByteArrayLiteral("first reading");
    CalibrationDocumentFile file{[this] { return contents; }};
};

} // namespace

TEST_F(CalibrationDocumentFileTest, NewDocumentIsModifiedOnceTheInstrumentWasRead) {
    EXPECT_TRUE(file.path().isEmpty());
    EXPECT_FALSE(file.modified(false)); // nothing read: nothing of its own to keep
    EXPECT_TRUE(file.modified(true));

    const QString path = env.path(QStringLiteral("new.wqncal"));
    ASSERT_EQ(file.saveAs(path), std::nullopt);
    EXPECT_EQ(file.path(), path);
    EXPECT_EQ(readAll(path), contents);
    EXPECT_FALSE(file.modified(true));

    // A procedure changes what would be saved; changed back, it is as saved.
    contents = QByteArrayLiteral("calibrated");
    EXPECT_TRUE(file.modified(true));
    contents = QByteArrayLiteral("first reading");
    EXPECT_FALSE(file.modified(true));
}

TEST_F(CalibrationDocumentFileTest, DocumentReadFromAFileIsMeasuredByIt) {
    const QString path = env.path(QStringLiteral("opened.wqncal"));
    file.opened(path, QByteArrayLiteral("as in the file"));
    EXPECT_EQ(file.path(), path);
    // Until the instrument was read the window holds only the file.
    EXPECT_FALSE(file.modified(false));
    EXPECT_TRUE(file.modified(true));
    contents = QByteArrayLiteral("as in the file");
    EXPECT_FALSE(file.modified(true));
}

TEST_F(CalibrationDocumentFileTest, FailedSaveKeepsTheFileThePlaceAndTheModifiedState) {
    const QString path = env.path(QStringLiteral("kept.wqncal"));
    ASSERT_EQ(file.saveAs(path), std::nullopt);
    contents = QByteArrayLiteral("calibrated");

    // A folder that cannot be: its parent is a file.
    const QString blocked = path + QStringLiteral("/x.wqncal");
    const std::optional<QString> fault = file.saveAs(blocked);
    ASSERT_TRUE(fault.has_value());
    EXPECT_TRUE(fault->contains(QStringLiteral("x.wqncal")));
    EXPECT_EQ(file.path(), path);
    EXPECT_TRUE(file.modified(true));
    EXPECT_EQ(readAll(path), QByteArrayLiteral("first reading"));

    ASSERT_EQ(file.saveAs(file.path()), std::nullopt);
    EXPECT_EQ(readAll(path), QByteArrayLiteral("calibrated"));
    EXPECT_FALSE(file.modified(true));
}
