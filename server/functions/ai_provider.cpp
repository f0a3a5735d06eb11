/*
 * Sends requests to the AI provider from coroutines and turns each outcome into a body or a
 * FunctionError ready for the learner. A call to post waits until fewer than the configured number
 * are in flight, takes the least busy network manager, awaits the reply, gives both counters back
 * and then sorts the result into too large, timed out, answered or unreachable. chat builds on
 * post and parses the JSON reply. The counters have no lock, so the calls must stay on one event
 * loop.
 */
#include "ai_provider.h"

#include "crypto.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextStream>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A chat answer or a spoken word is far less; a bigger reply is cut off rather than buffered.
constexpr qint64 kMaxReplyBytes = 64 * 1024 * 1024;
// Qt's fixed number of connections per host and QNetworkAccessManager.
constexpr int kConnectionsPerManager = 6;

void logFailure(const QString &path, const QString &code, int status)
{
    // Path and outcome only: no key, no learner text.
    static QTextStream err(stderr);
    err << "provider " << path << ": " << code << " (HTTP " << status << ")\n";
    err.flush();
}

// Understands three shapes: {"error":{"message":"x"}}, {"error":"x"} and {"message":"x"}. A body
// that isn't a JSON object gives an empty string, which mapStatus takes as no detail.
QString providerMessage(const QByteArray &body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue error = object.value(u"error"_s);
    if (error.isObject())
        return error.toObject().value(u"message"_s).toString();
    if (error.isString())
        return error.toString();
    return object.value(u"message"_s).toString();
}

bool quotaExhausted(const QByteArray &body)
{
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(u"error"_s);
    const QJsonObject e = error.toObject();
    // The code may be a number in some replies, so it goes through QVariant to become text. The
    // space keeps code and type from running together into a false match.
    const QString code =
        e.value(u"code"_s).toVariant().toString() + u' ' + e.value(u"type"_s).toString();
    return code.contains(u"insufficient_quota"_s) || code.contains(u"quota"_s);
}

FunctionError failure(int status, const QString &code, const QString &answer)
{
    return {status, code, answer, {}};
}

// choices[0].message.content as text (text parts joined); nothing when the reply has none.
std::optional<ChatAnswer> parseChatReply(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonArray choices = object.value(u"choices"_s).toArray();
    // Only the first choice is used; later ones are ignored.
    if (choices.isEmpty() || !choices.first().isObject())
        return std::nullopt;
    const QJsonObject message = choices.first().toObject().value(u"message"_s).toObject();
    const QJsonValue content = message.value(u"content"_s);
    ChatAnswer answer;
    if (content.isString()) {
        answer.text = content.toString();
    } else if (content.isArray()) {
        // Parts of other types are skipped. A list without text parts still counts as an answer,
        // with empty text.
        for (const QJsonValue &part : content.toArray()) {
            const QJsonObject p = part.toObject();
            if (p.value(u"type"_s).toString() == u"text"_s)
                answer.text += p.value(u"text"_s).toString();
        }
    } else if (message.value(u"refusal"_s).isString()) {
        // Reached when content is neither text nor a list, such as null: the model's refusal is
        // then passed on as the answer instead of an unreadable reply.
        answer.text = message.value(u"refusal"_s).toString();
    } else {
        return std::nullopt;
    }
    answer.model = object.value(u"model"_s).toString();
    const QJsonValue total = object.value(u"usage"_s).toObject().value(u"total_tokens"_s);
    if (total.isDouble())
        answer.totalTokens = qint64(total.toDouble());
    return answer;
}

} // namespace

AiProvider::AiProvider(const BackendConfig &config) : m_config(config) {}

AiProvider::~AiProvider() = default;

// Picks the manager with the fewest calls and counts the new call on it at once, so post must
// lower that count when the reply ends. With one manager at 6 calls, the seventh call creates a
// second one. Managers are kept for reuse once idle.
QNetworkAccessManager *AiProvider::leastBusy()
{
    Client *best = nullptr;
    for (Client &client : m_clients) {
        if (!best || client.inFlight < best->inFlight)
            best = &client;
    }
    if (!best || best->inFlight >= kConnectionsPerManager) {
        Client client;
        client.net = std::make_unique<QNetworkAccessManager>();
        // Plain requests, no cookies or cache between learners.
        client.net->setCookieJar(nullptr);
        // Growing the vector may move the clients, so best is taken again afterwards. The managers
        // themselves stay in place on the heap, which keeps pointers held by running calls valid.
        m_clients.push_back(std::move(client));
        best = &m_clients.back();
    }
    ++best->inFlight;
    return best->net.get();
}

QString AiProvider::scrub(QString text) const
{
    // An empty search text would match at every position and fill the text with asterisks.
    if (!m_config.aiApiKey.isEmpty())
        text.replace(m_config.aiApiKey, u"***"_s);
    return text;
}

std::optional<FunctionError> AiProvider::mapStatus(int status, const QByteArray &body) const
{
    if (status >= 200 && status < 300)
        return std::nullopt;
    // Comes before the general 429 case because waiting a minute does not help with a used-up
    // quota. A 429 without a quota code falls through to rate_limited.
    if (status == 402 || (status == 429 && quotaExhausted(body)))
        return failure(429, u"quota_exhausted"_s,
                       u"Das Kontingent des KI-Dienstes ist aufgebraucht. Bitte versuche es "
                       u"später noch einmal."_s);
    if (status == 429)
        return failure(429, u"rate_limited"_s,
                       u"Der KI-Dienst ist gerade ausgelastet. Bitte versuche es in einer Minute "
                       u"noch einmal."_s);
    if (status >= 500)
        return failure(502, u"provider_error"_s,
                       u"Der KI-Dienst hat einen Fehler gemeldet. Bitte versuche es gleich noch "
                       u"einmal."_s);
    if (status == 401 || status == 403)
        return failure(502, u"provider_auth"_s,
                       u"Der KI-Dienst hat den Schlüssel des Backends abgelehnt. Wer das Backend "
                       u"betreibt, prüft bitte ai/api_key in dessen settings.ini."_s);
    // Catches what is left, such as 400, 404 or a redirect, which post does not follow. The detail
    // is scrubbed before it is cut to 300 characters, since a cut through the key would leave a
    // piece that scrub can't find.
    FunctionError rejected =
        failure(502, u"provider_rejected"_s,
                u"Der KI-Dienst hat die Anfrage abgelehnt (HTTP %1)."_s.arg(status));
    // The provider's own words help with a wrong model name; never with the key in them.
    const QString detail = scrub(providerMessage(body)).left(300);
    if (!detail.isEmpty())
        rejected.extra.insert(u"detail"_s, detail);
    return rejected;
}

// The parameters are taken by value because the coroutine outlives the caller's expression when it
// suspends; references could dangle by the time they are read.
QCoro::Task<ProviderResult> AiProvider::post(QString path, QByteArray body, QByteArray contentType)
{
    ProviderResult result;
    if (!configured()) {
        result.error = FunctionErrors::noProvider();
        co_return result;
    }
    QNetworkRequest request(QUrl(m_config.aiBaseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!m_config.aiApiKey.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_config.aiApiKey.toUtf8());
    // Seconds to milliseconds: 30 becomes 30000. The timer belongs to the request, so time spent
    // waiting for a slot does not count.
    request.setTransferTimeout(m_config.aiTimeoutSeconds * 1000);
    // A redirect would carry the key to wherever it points; a provider has no need for one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    // Wait for a slot; a freed one goes to whichever waiting call the event loop wakes first.
    while (m_inFlight >= m_config.aiParallelCalls)
        co_await qCoro(&m_slots, &ProviderSlots::freed);
    // Nothing suspends between the loop's last check and this line, so no other call can take the
    // slot in between.
    ++m_inFlight;
    QNetworkAccessManager *net = leastBusy();
    std::unique_ptr<QNetworkReply> reply(net->post(request, body));
    // Records that the abort below was for size. Qt reports that abort as OperationCanceledError,
    // just as it may a timeout, so the error code can't tell them apart.
    auto tooLarge = std::make_shared<bool>(false);
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge](qint64 received) {
        if (received > kMaxReplyBytes && !*tooLarge) {
            *tooLarge = true;
            raw->abort();
        }
    });
    co_await qCoro(reply.get()).waitForFinished();
    // Looks the client up by its manager because m_clients may have grown during the wait, which
    // would leave a saved Client pointer dangling.
    for (Client &client : m_clients) {
        if (client.net.get() == net)
            --client.inFlight;
    }
    --m_inFlight;
    emit m_slots.freed();

    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order matters: a reply cut off for size would otherwise pass as a timeout, and a
    // timed-out one may already have a status of 200 from its headers.
    if (*tooLarge) {
        result.error = failure(502, u"provider_bad_reply"_s,
                               u"Der KI-Dienst hat eine viel zu große Antwort geschickt."_s);
    } else if (error == QNetworkReply::OperationCanceledError ||
               error == QNetworkReply::TimeoutError) {
        result.error = failure(504, u"provider_timeout"_s,
                               u"Der KI-Dienst hat nicht rechtzeitig geantwortet. Bitte versuche "
                               u"es noch einmal."_s);
    } else if (status > 0) {
        // Qt also sets an error for statuses such as 404, so with a status present mapStatus
        // decides, not the network error. Without any HTTP response the attribute is invalid and
        // status is 0, which leads to the last branch.
        result.body = reply->readAll();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        result.error = mapStatus(status, result.body);
    } else {
        result.error = failure(502, u"provider_unreachable"_s,
                               u"Der KI-Dienst ist gerade nicht erreichbar. Bitte versuche es "
                               u"später noch einmal."_s);
    }
    if (result.error)
        logFailure(path, result.error->code, status);
    co_return result;
}

QCoro::Task<ChatResult> AiProvider::chat(QJsonObject request)
{
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    const QString path = u"/chat/completions"_s;
    const QByteArray type = "application/json";
    const ProviderResult result = co_await post(path, body, type);
    ChatResult out;
    if (result.error) {
        out.error = result.error;
        co_return out;
    }
    // A successful status does not guarantee a usable body. After this, either answer or error is
    // set, not both.
    out.answer = parseChatReply(result.body);
    if (!out.answer) {
        logFailure(path, u"provider_bad_reply"_s, 200);
        out.error = FunctionError{502,
                                  u"provider_bad_reply"_s,
                                  u"Der KI-Dienst hat eine unlesbare Antwort geschickt. Bitte "
                                  u"versuche es noch einmal."_s,
                                  {}};
    }
    co_return out;
}

QJsonObject chatRequest(const QString &model, const QString &system, const QJsonValue &user,
                        int maxTokens)
{
    QJsonArray messages;
    if (!system.isEmpty())
        messages.append(QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, system}});
    messages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, user}});
    QJsonObject request{{u"model"_s, model}, {u"messages"_s, messages}};
    if (maxTokens > 0)
        request.insert(u"max_tokens"_s, maxTokens);
    return request;
}

// Rounds up: 9 characters give 12 / 4 = 3 tokens, and 0 gives 0, which qMax lifts to 1.
qint64 estimateTokens(qint64 characters)
{
    // About four characters per token in the languages the app serves; never zero.
    return qMax<qint64>(1, (characters + 3) / 4);
}

QByteArray
multipartBody(const QList<std::tuple<QByteArray, QByteArray, QByteArray, QByteArray>> &parts,
              QByteArray &contentType)
{
    // Sixteen random bytes make it practically impossible for the boundary to occur inside a part,
    // so the contents need no scan.
    const QByteArray boundary = "morvik-" + Crypto::randomToken(16).toLatin1();
    contentType = "multipart/form-data; boundary=" + boundary;
    QByteArray out;
    for (const auto &[name, filename, type, bytes] : parts) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + name + '"';
        if (!filename.isEmpty())
            out += "; filename=\"" + filename + '"';
        out += "\r\n";
        if (!type.isEmpty())
            out += "Content-Type: " + type + "\r\n";
        // The empty line ends the part's headers. The line break after the bytes belongs to the
        // next boundary and is not part of the content.
        out += "\r\n" + bytes + "\r\n";
    }
    // The two trailing hyphens mark the end of the body; an empty list yields just this line.
    out += "--" + boundary + "--\r\n";
    return out;
}
