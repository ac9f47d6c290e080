/*
 * Keeps the calibration access code as a salted PBKDF2-SHA256 hash in one text,
 * "scheme$iterations$salt$key", with salt and key in Base64. derive makes a fresh random salt and
 * the matching key from a typed code. toText and fromText convert to and from the stored text, and
 * stored, store and clear move that text through the machine store. matches hashes an entry again
 * with the stored salt and count and compares the two keys.
 */
#include "settings/CalibrationCode.h"

#include "settings/AppSettings.h"
#include "settings/CRegistry.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <cstdint>

namespace corvane {

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
constexpr qsizetype saltBytes = 16;
constexpr qsizetype keyBytes = 32;
// Salts shorter than 8 bytes are refused on reading, though derive always makes 16.
constexpr qsizetype shortestSalt = 8;
// A stored count beyond this would make every entry hang the program: such a
// text was not written by this program.
constexpr int mostIterations = 10'000'000;

bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    // Different lengths return at once, so only the length can show in the timing.
    if (a.size() != b.size())
        return false;
    std::uint8_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

CalibrationCode::CalibrationCode(int iterations, QByteArray salt, QByteArray key)
    : iterations_(iterations), salt_(std::move(salt)), key_(std::move(key)) {}

QByteArray CalibrationCode::hash(const QString& code, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                              code.normalized(QString::NormalizationForm_C).toUtf8(), salt,
                                              iterations, keyBytes);
}

CalibrationCode CalibrationCode::derive(const QString& code, int iterations) {
    std::array<quint32, saltBytes / sizeof(quint32)> words{};
    // The 16 salt bytes are filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray salt(reinterpret_cast<const char*>(words.data()), saltBytes);
    QByteArray key = hash(code, salt, iterations);
    return {iterations, std::move(salt), std::move(key)};
}

std::optional<CalibrationCode> CalibrationCode::stored(const CRegistry& machine) {
    return fromText(machine.read_text(SettingName::CalibrationAccessCode));
}

bool CalibrationCode::store(const CRegistry& machine) const {
    return machine.write_text(SettingName::CalibrationAccessCode, toText());
}

bool CalibrationCode::clear(const CRegistry& machine) {
    return machine.remove(SettingName::CalibrationAccessCode);
}

bool CalibrationCode::matches(const QString& entry) const {
    // An empty entry never matches, even against a code derived from an empty text.
    if (entry.isEmpty())
        return false;
    return equalInConstantTime(hash(entry, salt_, iterations_), key_);
}

QString CalibrationCode::toText() const {
    return QStringList{scheme, QString::number(iterations_), QString::fromLatin1(salt_.toBase64()),
                       QString::fromLatin1(key_.toBase64())}
        .join(u'$');
}

std::optional<CalibrationCode> CalibrationCode::fromText(const QString& text) {
    const QStringList parts = text.trimmed().split(u'$');
    // A text with a number of parts other than four, or with another scheme name, gives no code.
    if (parts.size() != 4 || parts[0] != scheme)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The iteration count must lie between 1 and 10,000,000.
    if (!ok || iterations < 1 || iterations > mostIterations)
        return std::nullopt;
    const auto decode = [](const QString& piece) {
        // A character that is not Base64 makes the decoding fail instead of being skipped.
        return QByteArray::fromBase64Encoding(piece.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    };
    auto salt = decode(parts[2]);
    auto key = decode(parts[3]);
    // The key must be exactly 32 bytes, the length hash produces.
    if (!salt || !key || salt.decoded.size() < shortestSalt || key.decoded.size() != keyBytes)
        return std::nullopt;
    return CalibrationCode(iterations, std::move(salt.decoded), std::move(key.decoded));
}

} // namespace corvane
