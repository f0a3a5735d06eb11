/*
 * Builds HS256 tokens from JSON claims and checks them again. A verified token passes through
 * ordered checks that return at the first failure; the result starts as Malformed, so early exits
 * need not set a reason. Claims are copied out only once the signature matches.
 */
#include "jwt.h"

#include "crypto.h"

#include <QJsonDocument>
#include <QList>

namespace Jwt {

QByteArray sign(const QJsonObject &claims, const QByteArray &secret)
{
    static const QByteArray header =
        Crypto::base64Url(QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})"));
    const QByteArray payload =
        Crypto::base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    // The MAC covers the encoded text, not the JSON, so verify can recompute it from the received
    // parts without serialising again.
    const QByteArray signingInput = header + '.' + payload;
    return signingInput + '.' + Crypto::base64Url(Crypto::hmacSha256(secret, signingInput));
}

Verified verify(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds)
{
    Verified result;
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return result;
    bool ok = false;
    const QJsonObject header =
        QJsonDocument::fromJson(Crypto::fromBase64Url(parts[0], &ok)).object();
    // A header that is not JSON gives an empty object and fails here too.
    if (!ok || header.value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return result;
    const QByteArray payload = Crypto::fromBase64Url(parts[1], &ok);
    if (!ok)
        return result;
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject())
        return result;
    const QByteArray signature = Crypto::fromBase64Url(parts[2], &ok);
    if (!ok)
        return result;
    if (!Crypto::equalConstantTime(signature,
                                   Crypto::hmacSha256(secret, parts[0] + '.' + parts[1]))) {
        result.failure = Failure::BadSignature;
        return result;
    }
    result.claims = doc.object();
    const QJsonValue exp = result.claims.value(QStringLiteral("exp"));
    // A missing or non-numeric exp counts as expired, and so does exp 1000 at nowSeconds 1000.
    if (!exp.isDouble() || qint64(exp.toDouble()) <= nowSeconds) {
        result.failure = Failure::Expired;
        return result;
    }
    result.failure = Failure::None;
    return result;
}

} // namespace Jwt
