/*
 * Posts the support form through AiClient and turns the reply into a SupportResult. A status other
 * than 200, a body that is no object and an "ok" other than true each end in an exception, so a
 * returned result stands for an accepted message.
 */
#include "support_ai.h"

#include "models/column_map.h"
#include "models/record_json.h"

using namespace Qt::StringLiterals;

SupportAi::SupportAi(AiClient &client, QObject *parent) : QObject(parent), m_client(client) {}

QCoro::Task<SupportResult> SupportAi::submitSupport(QString contactEmail,
                                                    std::optional<QString> imageBase64,
                                                    QString imageMediaType, QString message)
{
    OrderedJsonObject body;
    body.insert(u"message"_s, message);
    if (!contactEmail.isEmpty())
        body.insert(u"contactEmail"_s, contactEmail);
    // The media type describes the picture and is sent only along with it.
    if (imageBase64) {
        body.insert(u"imageBase64"_s, *imageBase64);
        body.insert(u"imageMediaType"_s, imageMediaType);
    }
    const QByteArray bytes = body.toJson();
    const AiClient::Reply reply = co_await m_client.post(u"support"_s, bytes);
    if (reply.status != 200)
        AiClient::throwFor(reply.status, reply.body);
    const QJsonObject o = AiClient::requireObject(reply.body);
    if (o.value(u"ok"_s) != QJsonValue(true))
        throw OrchestraException(RecordJson::text(o.value(u"error"_s), u"Support-Fehler"_s),
                                 OrchestraErrorKind::failed);
    SupportResult result;
    const QString category = RecordJson::text(o.value(u"category"_s));
    // An empty category leaves the default "other", for which isAnswer is false.
    if (!category.isEmpty())
        result.category = category;
    result.answer = RecordJson::text(o.value(u"answer"_s));
    co_return result;
}
