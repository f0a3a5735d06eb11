#pragma once

#include "config.h"
#include "function_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

/// What came back from the provider; `error` is set when the call failed, already in the
/// shape of the function's reply.
struct ProviderResult
{
    std::optional<FunctionError> error;
    QByteArray body;
    QByteArray contentType;
};

/// The text of a chat-completions reply.
struct ChatAnswer
{
    QString text;
    QString model;           // as the provider names it; empty when it does not say
    qint64 totalTokens = -1; // usage.total_tokens, or -1 when the reply has none
};

struct ChatResult
{
    std::optional<ChatAnswer> answer;
    std::optional<FunctionError> error;
};

/// Signals when a provider call ends, so a call waiting for a free slot can go.
class ProviderSlots : public QObject
{
    Q_OBJECT

signals:
    void freed();
};

/// Client of an OpenAI-compatible provider (chat completions, speech, transcriptions). Runs on
/// the server's event loop; the key goes only into the Authorization header. Up to
/// ai/parallel_calls calls are in flight at once, for all learners together.
class AiProvider
{
public:
    explicit AiProvider(const BackendConfig &config);
    ~AiProvider();

    bool configured() const { return !m_config.aiBaseUrl.isEmpty(); }

    /// POSTs `body` to the base URL + `path` (e.g. "/chat/completions").
    QCoro::Task<ProviderResult> post(QString path, QByteArray body, QByteArray contentType);

    /// Chat completions with the body built by `chatRequest`; the answer or a mapped error.
    QCoro::Task<ChatResult> chat(QJsonObject request);

    /// Removes the API key from a text that may echo it (providers' error messages do).
    QString scrub(QString text) const;

private:
    std::optional<FunctionError> mapStatus(int status, const QByteArray &body) const;
    QNetworkAccessManager *leastBusy();

    const BackendConfig &m_config;
    // Qt opens at most six connections per host and manager, so calls beyond that are spread
    // over several managers.
    struct Client
    {
        std::unique_ptr<QNetworkAccessManager> net;
        int inFlight = 0;
    };
    std::vector<Client> m_clients;
    int m_inFlight = 0;
    ProviderSlots m_slots;
};

/// Body of a chat-completions request: an optional system message, then the user message whose
/// content is a text or a list of parts. `maxTokens` <= 0 leaves max_tokens out.
QJsonObject chatRequest(const QString &model, const QString &system, const QJsonValue &user,
                        int maxTokens);
/// A rough token count for text of this many characters, for replies without usage.
qint64 estimateTokens(qint64 characters);
/// A multipart/form-data body; each part is (name, filename or empty, content type or empty,
/// bytes). Returns the body and sets `contentType` with the boundary.
QByteArray
multipartBody(const QList<std::tuple<QByteArray, QByteArray, QByteArray, QByteArray>> &parts,
              QByteArray &contentType);
