#pragma once
// The calibration access code, kept only as a salted hash: PBKDF2 with
// HMAC-SHA-256 over the code's UTF-8 text (composed Unicode form, so that the
// same letters typed on another keyboard give the same hash), a random salt
// of 16 bytes and the iteration count stored beside them, so that a later
// version can raise the count and still check codes set before it. Neither
// the code nor anything it could be recovered from cheaply is written,
// shown or logged.
//
// Where it lives: the per-machine setting CalibrationAccessCode. The code
// guards what a laboratory's calibration workstation does to instruments, so
// it belongs to the machine rather than to one person's preferences. `corvane
// settings set-calibration-code` writes it into the per-machine overlay of
// the account that runs it; an administrator who wants one code for every
// account puts the same line into the system settings file, which each
// account reads when its overlay holds none. The per-user store never holds
// it, so a person's own settings cannot replace it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane {

class CRegistry;

class CalibrationCode {
public:
    static constexpr int defaultIterations = 200'000;

    // A new hash of `code` with a fresh random salt.
    static CalibrationCode derive(const QString& code, int iterations = defaultIterations);

    // The code set on this machine; none when no code is set, or when the
    // stored text is not one this program wrote (which then grants nothing).
    static std::optional<CalibrationCode> stored(const CRegistry& machine);
    bool store(const CRegistry& machine) const;
    // Removes the code from the store's writable part.
    static bool clear(const CRegistry& machine);

    // Whether `entry` is the code. An empty entry never is. The hashes are
    // compared in a time that does not depend on where they differ.
    bool matches(const QString& entry) const;

    // The stored form: "pbkdf2-sha256$<iterations>$<salt>$<hash>" with the
    // salt and the hash in base 64.
    QString toText() const;
    static std::optional<CalibrationCode> fromText(const QString& text);

private:
    CalibrationCode(int iterations, QByteArray salt, QByteArray key);
    static QByteArray hash(const QString& code, const QByteArray& salt, int iterations);

    int iterations_;
    QByteArray salt_;
    QByteArray key_;
};

} // namespace corvane
