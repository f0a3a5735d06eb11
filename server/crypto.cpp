/*
 * Wraps libsodium and Qt hashing in plain functions that report failure through their return
 * values. Random bytes feed tokens, UUIDs and the nonces of sealed boxes. hashPassword and
 * verifyPassword share one self-contained text, while seal and open must agree on the key
 * derivation and on the byte layout of a box.
 */
#include "crypto.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <sodium.h>

namespace Crypto {

bool init()
{
    // sodium_init gives 1 when the library is already set up, so a repeated call still counts as
    // success.
    return sodium_init() >= 0;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    randombytes_buf(out.data(), size_t(count));
    return out;
}

QString randomToken(int bytes)
{
    return QString::fromLatin1(base64Url(randomBytes(bytes)));
}

QString uuid()
{
    QByteArray b = randomBytes(16);
    // Sets the version and variant bits: 0xab in byte 6 becomes 0x4b, 0xff in byte 8 becomes 0xbf.
    // The third group thus starts with 4, the fourth with 8, 9, a or b.
    b[6] = char((b[6] & 0x0f) | 0x40);
    b[8] = char((b[8] & 0x3f) | 0x80);
    const QByteArray hex = b.toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20));
}

QString hashPassword(const QString &password)
{
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The text carries salt and cost settings along with the hash, so verifyPassword needs nothing
    // else. The call fails when its memory can't be had; verifyPassword rejects the empty string
    // returned then.
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = password.toUtf8();
    if (h.isEmpty())
        return false;
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

void burnVerification(const QString &password)
{
    // A fixed hash of a random password made once; verifying against it costs a real check.
    static const QString dummy = hashPassword(randomToken(16));
    verifyPassword(dummy, password);
}

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    // libsodium's, without the set-up a QMessageAuthenticationCode makes on every call: each
    // signed-in request checks a token with it.
    crypto_auth_hmacsha256_state state;
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.constData()),
                                size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(data.constData()),
                                  quint64(data.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(mac.data()));
    // The state is derived from the key; an ordinary memset here could be optimised away.
    sodium_memzero(&state, sizeof state);
    return mac;
}

bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // sodium_memcmp needs equal lengths, hence the test above; its duration does not tell where
    // the first difference lies.
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray fromBase64Url(const QByteArray &text, bool *ok)
{
    const auto result = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (ok)
        *ok = bool(result);
    return result.decoded;
}

bool writePrivateFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Created owner-only from the start; an existing file is narrowed too.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        return false;
    file.setPermissions(ownerOnly);
    // write may only fill QFile's buffer, so the flush must succeed too before the data counts as
    // written.
    const bool written = file.write(data) == data.size();
    return file.flush() && written;
}

} // namespace Crypto

namespace Crypto {

namespace {
QByteArray boxKey(const QByteArray &keyMaterial)
{
    // The prefix keeps this key distinct from a plain SHA-256 of the same material. Changing it
    // makes existing boxes impossible to open.
    return sha256(QByteArrayLiteral("morvik-seal:") + keyMaterial);
}
} // namespace

QByteArray seal(const QByteArray &keyMaterial, const QByteArray &plain)
{
    static_assert(crypto_secretbox_KEYBYTES == 32);
    const QByteArray key = boxKey(keyMaterial);
    QByteArray out = randomBytes(crypto_secretbox_NONCEBYTES);
    // The box is a 24-byte nonce, a 16-byte tag and the cipher text, so 5 plain bytes give 45.
    // Resizing keeps the nonce in front; a fresh one per box is what lets the key be reused.
    out.resize(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    crypto_secretbox_easy(
        reinterpret_cast<unsigned char *>(out.data()) + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char *>(plain.constData()), quint64(plain.size()),
        reinterpret_cast<const unsigned char *>(out.constData()),
        reinterpret_cast<const unsigned char *>(key.constData()));
    return out;
}

std::optional<QByteArray> open(const QByteArray &keyMaterial, const QByteArray &sealed)
{
    const int overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // A box of exactly 40 bytes holds an empty text; a shorter one would make the size below
    // negative.
    if (sealed.size() < overhead)
        return std::nullopt;
    const QByteArray key = boxKey(keyMaterial);
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    const auto *bytes = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The length covers tag and cipher text but not the nonce: 21 for a 45-byte box. A wrong key
    // or a changed byte fails the tag check and ends in nullopt.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   bytes + crypto_secretbox_NONCEBYTES,
                                   quint64(sealed.size() - crypto_secretbox_NONCEBYTES), bytes,
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return std::nullopt;
    return plain;
}

} // namespace Crypto
