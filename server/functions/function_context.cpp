/*
 * Reads fields from JSON request bodies and reports bad input through optionals.
 */
#include "function_context.h"

using namespace Qt::StringLiterals;

std::optional<QByteArray> decodeBase64(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    // Characters outside Latin-1 become question marks, which the strict decoder rejects.
    const QByteArray text = value.toString().toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

// Nothing returned means success; for an absent field out keeps the caller's value.
std::optional<FunctionError> optionalText(const QJsonObject &body, const QString &key, QString &out)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        return FunctionErrors::badRequest(u"Das Feld „%1“ muss ein Text sein."_s.arg(key));
    out = value.toString();
    return std::nullopt;
}
