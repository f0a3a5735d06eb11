#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

/// HS256 JSON web tokens.
namespace Jwt {

QByteArray sign(const QJsonObject &claims, const QByteArray &secret);

enum class Failure
{
    None,
    Malformed,
    BadSignature,
    Expired
};

struct Verified
{
    Failure failure = Failure::Malformed;
    QJsonObject claims;
};

/// Checks form, algorithm (HS256 only), signature and expiry against `nowSeconds`.
Verified verify(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds);

} // namespace Jwt
