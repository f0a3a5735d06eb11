/*
 * Handles one request by its mode: "speech" goes to speak or, with judge set, to judge, and the
 * other known modes go to complete. The three paths share a pattern: check the fields, check that
 * a provider is configured and the caller has tokens left today, call the provider, then book the
 * tokens used. Failures become error responses at the step where they occur, so nothing is booked
 * for a failed call. Only speak can do without the provider, by using the local espeak-ng, which
 * costs no tokens.
 */
#include "orchestra_function.h"

#include "speech.h"
#include "store/function_store.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// Longer texts are not vocabulary; they would only keep a voice busy.
constexpr qsizetype kMaxSpeechCharacters = 2000;
// An image counts like this many characters of text when the provider reports no usage.
constexpr qint64 kImageCharacters = 4000;

// Shared by speak and judge for a call that went through but whose body is not usable as audio or
// as a transcription.
FunctionError unreadableReply()
{
    return {502,
            u"provider_bad_reply"_s,
            u"Der KI-Dienst hat eine unlesbare Antwort geschickt. Bitte versuche es noch "
            u"einmal."_s,
            {}};
}

} // namespace

OrchestraFunction::OrchestraFunction(FunctionContext context)
    : m_ctx(context), m_espeak(context.config)
{}

QCoro::Task<Response> OrchestraFunction::handle(Identity caller, QJsonObject body)
{
    QString mode = u"auto"_s;
    if (auto bad = optionalText(body, u"mode"_s, mode))
        co_return bad->response();
    if (mode == u"speech"_s) {
        // toBool() gives false for anything but a JSON boolean, so a text "true" or the number 1
        // leads to speak.
        const bool judging = body.value(u"judge"_s).toBool();
        if (judging) {
            const Response judged = co_await judge(caller, body);
            co_return judged;
        }
        const Response spoken = co_await speak(caller, body);
        co_return spoken;
    }
    // The error quotes at most 40 characters of the mode, which keeps a huge value out of the
    // response.
    if (mode != u"auto"_s && mode != u"direct"_s && mode != u"vision"_s)
        co_return FunctionErrors::badRequest(
            u"Unbekannter Modus „%1“. Erlaubt sind auto, direct, vision und speech."_s.arg(
                mode.left(40)))
            .response();
    const Response completed = co_await complete(caller, body, mode);
    co_return completed;
}

// Validates the fields, settles the model, builds the user content, then checks provider and quota
// before the call. Input errors are therefore reported even when no provider is configured.
QCoro::Task<Response> OrchestraFunction::complete(Identity caller, QJsonObject body, QString mode)
{
    QString task;
    QString system;
    QString model;
    if (auto bad = optionalText(body, u"task"_s, task))
        co_return bad->response();
    if (auto bad = optionalText(body, u"system"_s, system))
        co_return bad->response();
    if (auto bad = optionalText(body, u"model"_s, model))
        co_return bad->response();
    if (task.trimmed().isEmpty())
        co_return FunctionErrors::badRequest(u"Die Anfrage braucht eine Aufgabe (task)."_s)
            .response();
    int maxTokens = 0;
    const QJsonValue maxValue = body.value(u"maxTokens"_s);
    if (!maxValue.isUndefined() && !maxValue.isNull()) {
        // The range is checked before the cast because converting a double that does not fit into
        // an int is undefined in C++. An absent or null value skips this and leaves 0.
        if (!maxValue.isDouble() || maxValue.toDouble() < 1 || maxValue.toDouble() > 1e6)
            co_return FunctionErrors::badRequest(u"maxTokens muss eine positive ganze Zahl sein."_s)
                .response();
        maxTokens = int(maxValue.toDouble());
    }
    model = model.trimmed();
    // Remembered before model is overwritten, because the strategy text at the end depends on
    // whether the caller named a model.
    const bool defaultModel = model.isEmpty();
    if (defaultModel)
        model = m_ctx.config.aiAutoModel;

    QJsonValue user = task;
    // Basis of the token estimate when the provider reports no usage. A system text of 100 and a
    // task of 50 characters give 150, and an image raises that to 4150; the answer's length is
    // added after the call.
    qint64 characters = system.size() + task.size();
    if (mode == u"vision"_s) {
        // Decoded only to prove that the Base64 is valid. The data URL below reuses the caller's
        // original text instead of encoding the bytes again.
        const std::optional<QByteArray> image = decodeBase64(body.value(u"imageBase64"_s));
        QString mediaType;
        if (auto bad = optionalText(body, u"imageMediaType"_s, mediaType))
            co_return bad->response();
        if (!image)
            co_return FunctionErrors::badRequest(
                u"Das Bild fehlt oder ist kein gültiges Base64 (imageBase64)."_s)
                .response();
        // The type is pasted into the data URL, hence the required prefix and the length bound.
        if (!mediaType.startsWith(u"image/"_s) || mediaType.size() > 60)
            co_return FunctionErrors::badRequest(
                u"Die Bildart fehlt oder ist unbekannt (imageMediaType, z. B. image/jpeg)."_s)
                .response();
        const QString url =
            u"data:"_s + mediaType + u";base64,"_s + body.value(u"imageBase64"_s).toString();
        // With an image the content changes from a plain string to an array of parts, the task as
        // text first and the image second.
        user = QJsonArray{QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, task}},
                          QJsonObject{{u"type"_s, u"image_url"_s},
                                      {u"image_url"_s, QJsonObject{{u"url"_s, url}}}}};
        characters += kImageCharacters;
    }

    if (!m_ctx.provider.configured())
        co_return FunctionErrors::noProvider().response();
    // Taken once before the call, so a call that runs past midnight is booked on the same day
    // whose quota was checked.
    const QDate day = UsageLimits::today();
    if (!m_ctx.limits.tokensLeft(caller.userId, day))
        co_return FunctionErrors::dailyTokenLimit().response();

    const QJsonObject request = chatRequest(model, system, user, maxTokens);
    QElapsedTimer timer;
    timer.start();
    const ChatResult result = co_await m_ctx.provider.chat(request);
    if (result.error)
        co_return result.error->response();
    // Relies on chat() setting an answer whenever it sets no error.
    const ChatAnswer &answer = *result.answer;
    // A negative total means no usage was reported and switches to the estimate. A reported 0 is
    // booked as 0.
    const qint64 tokens = answer.totalTokens >= 0 ? answer.totalTokens
                                                  : estimateTokens(characters + answer.text.size());
    m_ctx.limits.addTokens(caller.userId, tokens, day);

    // The provider may answer under another model name than the one requested; the name it reports
    // wins.
    const QString finalModel = answer.model.isEmpty() ? model : answer.model;
    const QString strategy = defaultModel
                                 ? u"single call to the default model of mode %1"_s.arg(mode)
                                 : u"single call to the requested model"_s;
    const QJsonArray trace{
        QJsonObject{{u"model"_s, finalModel}, {u"tokens"_s, tokens}, {u"ms"_s, timer.elapsed()}}};
    co_return Response::json(200, QJsonObject{{u"ok"_s, true},
                                              {u"answer"_s, answer.text},
                                              {u"final_model"_s, finalModel},
                                              {u"strategy"_s, strategy},
                                              {u"trace"_s, trace}});
}

// Trimmed so that a profile value of only blanks counts as empty and speak can move on to its
// English default.
QString OrchestraFunction::profileLanguage(const QString &userId) const
{
    return m_ctx.store.profileLanguage(userId).trimmed();
}

// Reads the text with the provider's voice when one is set up, otherwise with espeak-ng. The two
// replies have the same keys, and "engine" tells them apart.
QCoro::Task<Response> OrchestraFunction::speak(Identity caller, QJsonObject body)
{
    QString text;
    QString voice;
    QString instructions;
    if (auto bad = optionalText(body, u"text"_s, text))
        co_return bad->response();
    if (auto bad = optionalText(body, u"voice"_s, voice))
        co_return bad->response();
    if (auto bad = optionalText(body, u"instructions"_s, instructions))
        co_return bad->response();
    text = text.trimmed();
    if (text.isEmpty())
        co_return FunctionErrors::badRequest(u"Es fehlt der Text zum Vorlesen (text)."_s)
            .response();
    // Measured after trimming and in UTF-16 units, so a character outside the basic plane counts
    // as two.
    if (text.size() > kMaxSpeechCharacters)
        co_return FunctionErrors::badRequest(
            u"Der Text ist zum Vorlesen zu lang (höchstens %1 Zeichen)."_s.arg(
                kMaxSpeechCharacters))
            .response();

    // Needs a configured provider as well as a speech model. Once this branch is entered, its
    // errors go back to the caller; there is no fallback to espeak-ng.
    if (m_ctx.provider.configured() && !m_ctx.config.aiSpeechModel.isEmpty()) {
        const QDate day = UsageLimits::today();
        if (!m_ctx.limits.tokensLeft(caller.userId, day))
            co_return FunctionErrors::dailyTokenLimit().response();
        const QString chosenVoice =
            voice.trimmed().isEmpty() ? m_ctx.config.aiSpeechVoice : voice.trimmed();
        QJsonObject request{{u"model"_s, m_ctx.config.aiSpeechModel},
                            {u"input"_s, text},
                            {u"voice"_s, chosenVoice},
                            {u"response_format"_s, u"wav"_s}};
        if (!instructions.trimmed().isEmpty())
            request.insert(u"instructions"_s, instructions);
        const QByteArray payload = QJsonDocument(request).toJson(QJsonDocument::Compact);
        const QString path = u"/audio/speech"_s;
        const QByteArray type = "application/json";
        const ProviderResult result = co_await m_ctx.provider.post(path, payload, type);
        if (result.error)
            co_return result.error->response();
        // An empty body or a JSON document is not sound. Without this test it would be sent on as
        // Base64 audio.
        if (result.body.isEmpty() || result.contentType.contains("json"))
            co_return unreadableReply().response();
        // Estimated from the input text alone, since the reply is raw audio from which no usage is
        // read.
        m_ctx.limits.addTokens(caller.userId, estimateTokens(text.size()), day);
        co_return Response::json(
            200, QJsonObject{{u"ok"_s, true},
                             {u"audioBase64"_s, QString::fromLatin1(result.body.toBase64())},
                             {u"transcript"_s, text},
                             {u"engine"_s, u"provider"_s},
                             {u"voice"_s, chosenVoice}});
    }

    // The text's own script decides; plain Latin falls back to the learner's language.
    QString language = speechLanguageOf(text);
    // "Привет" is settled as "ru" by its script. "Katze" has no marker letter, so the profile
    // language is used, and "en" if that is empty too.
    if (language.isEmpty())
        language = profileLanguage(caller.userId);
    if (language.isEmpty())
        language = u"en"_s;
    const Espeak::Result spoken = co_await m_espeak.speak(text, language);
    if (spoken.error)
        co_return spoken.error->response();
    co_return Response::json(
        200, QJsonObject{{u"ok"_s, true},
                         {u"audioBase64"_s, QString::fromLatin1(spoken.wav.toBase64())},
                         {u"transcript"_s, text},
                         {u"engine"_s, u"espeak-ng"_s},
                         {u"voice"_s, spoken.voice}});
}

// Has the recording transcribed and compares the transcript with the expected word. The provider
// is not told which word was expected, so it cannot lean towards it.
QCoro::Task<Response> OrchestraFunction::judge(Identity caller, QJsonObject body)
{
    QString word;
    QString format;
    if (auto bad = optionalText(body, u"text"_s, word))
        co_return bad->response();
    if (auto bad = optionalText(body, u"userAudioFormat"_s, format))
        co_return bad->response();
    word = word.trimmed();
    if (word.isEmpty())
        co_return FunctionErrors::badRequest(u"Es fehlt das Wort, das gesprochen wurde (text)."_s)
            .response();
    // The format is optional and its case does not matter. The header check on the decoded bytes
    // below applies in either case.
    if (!format.isEmpty() && format.toLower() != u"wav"_s)
        co_return FunctionErrors::badRequest(u"Die Aufnahme muss eine WAV-Datei sein."_s)
            .response();
    const std::optional<QByteArray> audio = decodeBase64(body.value(u"userAudioBase64"_s));
    if (!audio)
        co_return FunctionErrors::badRequest(
            u"Die Aufnahme fehlt oder ist kein gültiges Base64 (userAudioBase64)."_s)
            .response();
    // Requires a RIFF/WAVE header and a data chunk before a provider call is spent on the
    // recording.
    if (!wavDataOffset(*audio))
        co_return FunctionErrors::badRequest(u"Die Aufnahme ist keine WAV-Datei."_s).response();

    // Transcription has no local substitute, so the general message is prefixed with what is
    // unavailable.
    if (!m_ctx.provider.configured()) {
        FunctionError missing = FunctionErrors::noProvider();
        missing.answer = u"Die Aussprache kann gerade nicht geprüft werden: "_s + missing.answer;
        co_return missing.response();
    }
    const QDate day = UsageLimits::today();
    if (!m_ctx.limits.tokensLeft(caller.userId, day))
        co_return FunctionErrors::dailyTokenLimit().response();

    // Filled in by multipartBody and sent with the payload. The multipart boundary named in this
    // header has to match the one in the body, so the two must stay together.
    QByteArray contentType;
    const QByteArray payload =
        multipartBody({{"file", "speech.wav", "audio/wav", *audio},
                       {"model", {}, {}, m_ctx.config.aiTranscriptionModel.toUtf8()},
                       {"response_format", {}, {}, "json"}},
                      contentType);
    const QString path = u"/audio/transcriptions"_s;
    const ProviderResult result = co_await m_ctx.provider.post(path, payload, contentType);
    if (result.error)
        co_return result.error->response();
    // Broken JSON, a non-object and a missing "text" all end up as a value that is not a string
    // and give the 502 below. An empty string is accepted and is then judged as not correct.
    const QJsonValue text = QJsonDocument::fromJson(result.body).object().value(u"text"_s);
    if (!text.isString())
        co_return unreadableReply().response();
    const QString transcript = text.toString().trimmed();
    m_ctx.limits.addTokens(caller.userId, estimateTokens(word.size() + transcript.size()), day);
    co_return Response::json(200,
                             QJsonObject{{u"ok"_s, true},
                                         {u"correct"_s, pronunciationMatches(word, transcript)},
                                         {u"transcript"_s, transcript}});
}
