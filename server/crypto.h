#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

/// Small wrappers over libsodium and hashing, shared by the auth and REST code.
namespace Crypto {

/// Initialises libsodium; call once before anything else here.
bool init();

QByteArray randomBytes(int count);
/// Random text of base64url characters carrying `bytes` random bytes.
QString randomToken(int bytes = 32);
/// A random version 4 UUID in its usual text form.
QString uuid();

/// Argon2id hash in libsodium's self-describing text form. Slow on purpose: call off the event
/// loop.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);
/// Spends as long as a real verification, for sign-ins of unknown accounts.
void burnVerification(const QString &password);

QByteArray sha256(const QByteArray &data);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);
bool equalConstantTime(const QByteArray &a, const QByteArray &b);

QByteArray base64Url(const QByteArray &data);
QByteArray fromBase64Url(const QByteArray &text, bool *ok = nullptr);

/// Writes `data` to a new file readable by the owner only.
bool writePrivateFile(const QString &path, const QByteArray &data);

} // namespace Crypto

namespace Crypto {
/// Authenticated encryption of a short secret with a key derived from `keyMaterial`.
QByteArray seal(const QByteArray &keyMaterial, const QByteArray &plain);
/// The plain text of `seal`, or nothing when the box was altered or the key differs.
std::optional<QByteArray> open(const QByteArray &keyMaterial, const QByteArray &sealed);
} // namespace Crypto
