/*
 * Takes a support message, stores it and tries to have the model sort it. handle checks the fields
 * and saves the message under a provisional verdict before the provider is asked, so a failed or
 * skipped model call loses nothing. verdictFrom turns the model's free text into one of four
 * categories, and thanks supplies the fixed replies. The final verdict then replaces the
 * provisional one in the store and goes back to the caller.
 */
#include "support_function.h"

#include "crypto.h"
#include "store/function_store.h"
#include "store/stored_time.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxMessageCharacters = 20000;

// The category names and the JSON keys in this prompt are the ones verdictFrom looks for, so
// change both together.
const QString kSupportPrompt =
    u"Du sortierst Nachrichten an den Support von Morvik Learning. Morvik ist eine Desktop-App "
    u"zum Lernen beliebiger Themen: Kurse mit Lektionen und Übungen, Wiederholungskarten, "
    u"Prüfungsvorbereitung, ein Sprachmodul mit Vorlesen und Aussprachekontrolle, ein "
    u"Tagesziel mit XP und Serie, ein Profil mit Sprache und hellem oder dunklem Design, eine "
    u"Liste der angemeldeten Geräte.\n\n"
    u"Ordne die Nachricht genau einer Kategorie zu:\n"
    u"- \"question\": eine Frage zur Nutzung, die du beantworten kannst;\n"
    u"- \"feedback\": Lob, Kritik oder ein Wunsch;\n"
    u"- \"bug\": etwas funktioniert nicht;\n"
    u"- \"other\": alles andere.\n\n"
    u"Bei \"question\" beantworte die Frage kurz und freundlich in der Sprache der Nachricht. "
    u"Weißt du die Antwort nicht sicher, nimm \"other\". Bei allen anderen Kategorien bleibt "
    u"answer leer.\n\n"
    u"Antworte AUSSCHLIESSLICH mit JSON der Form {\"category\":\"...\",\"answer\":\"...\"}."_s;

} // namespace

SupportFunction::SupportFunction(FunctionContext context) : m_ctx(context) {}

// The last text also serves any category not named here, so the result is never empty.
QString SupportFunction::thanks(const QString &category)
{
    if (category == u"feedback"_s)
        return u"Danke für dein Feedback! Das Team liest es persönlich."_s;
    if (category == u"bug"_s)
        return u"Danke für deinen Hinweis! Das Team schaut sich den Fehler an und meldet sich "
               u"bei dir."_s;
    return u"Danke! Deine Nachricht ist angekommen – das Team meldet sich bei dir."_s;
}

SupportFunction::Verdict SupportFunction::verdictFrom(const QString &modelText)
{
    const Verdict fallback{u"other"_s, thanks(u"other"_s)};
    // Cuts from the first to the last brace, so prose or a code fence around the JSON does no
    // harm.
    const qsizetype open = modelText.indexOf(u'{');
    const qsizetype close = modelText.lastIndexOf(u'}');
    // Covers a missing brace on either side as well as a closing one that stands before the
    // opening one.
    if (open < 0 || close <= open)
        return fallback;
    // Unparsable JSON gives an empty object here, hence an empty category and the fallback at the
    // end.
    const QJsonObject object =
        QJsonDocument::fromJson(modelText.mid(open, close - open + 1).toUtf8()).object();
    const QString category = object.value(u"category"_s).toString().trimmed().toLower();
    const QString answer = object.value(u"answer"_s).toString().trimmed();
    // A question counts only with an answer to show; without one it is filed as "other".
    if (category == u"question"_s)
        return answer.isEmpty() ? fallback : Verdict{category, answer};
    // The model's own answer is dropped for these two. A reply with category "Bug" and some text
    // becomes "bug" with the fixed thanks.
    if (category == u"feedback"_s || category == u"bug"_s)
        return {category, thanks(category)};
    return fallback;
}

QCoro::Task<Response> SupportFunction::handle(Identity caller, QJsonObject body)
{
    QString message;
    QString contactEmail;
    QString mediaType;
    if (auto bad = optionalText(body, u"message"_s, message))
        co_return bad->response();
    if (auto bad = optionalText(body, u"contactEmail"_s, contactEmail))
        co_return bad->response();
    if (auto bad = optionalText(body, u"imageMediaType"_s, mediaType))
        co_return bad->response();
    message = message.trimmed();
    contactEmail = contactEmail.trimmed();
    // Tested after trimming, so a message of only blanks is refused.
    if (message.isEmpty())
        co_return FunctionErrors::badRequest(u"Bitte schreib eine Nachricht."_s).response();
    if (message.size() > kMaxMessageCharacters)
        co_return FunctionErrors::badRequest(
            u"Die Nachricht ist zu lang (höchstens %1 Zeichen)."_s.arg(kMaxMessageCharacters))
            .response();
    if (!contactEmail.isEmpty() && !plausibleEmail(contactEmail))
        co_return FunctionErrors::badRequest(
            u"Die Kontakt-E-Mail sieht nicht wie eine E-Mail-Adresse aus."_s)
            .response();

    const QJsonValue imageValue = body.value(u"imageBase64"_s);
    const bool hasImage = !imageValue.isUndefined() && !imageValue.isNull();
    // True when exactly one of the two is present: an image without a type is refused, and so is a
    // type without an image.
    if (hasImage != !mediaType.isEmpty())
        co_return FunctionErrors::badRequest(
            u"Ein Bild braucht imageBase64 und imageMediaType zusammen."_s)
            .response();
    QByteArray image;
    if (hasImage) {
        const std::optional<QByteArray> bytes = decodeBase64(imageValue);
        if (!bytes)
            co_return FunctionErrors::badRequest(u"Das Bild ist kein gültiges Base64."_s)
                .response();
        if (mediaType != u"image/png"_s && mediaType != u"image/jpeg"_s)
            co_return FunctionErrors::badRequest(
                u"Als Bild gehen PNG oder JPEG (image/png, image/jpeg)."_s)
                .response();
        image = *bytes;
    }

    const QString id = Crypto::uuid();
    // Provisional verdict, stored with the message and also the reply if the model is not asked or
    // fails.
    Verdict verdict{u"other"_s, thanks(u"other"_s)};
    const bool stored = m_ctx.store.addSupportMessage(
        {id, caller.userId, caller.email, contactEmail, message, image, mediaType, verdict.category,
         verdict.answer, StoredTime::now()});
    if (!stored)
        co_return FunctionError{500,
                                u"storage_failed"_s,
                                u"Deine Nachricht konnte gerade nicht gespeichert werden. Bitte "
                                u"versuche es noch einmal."_s,
                                {}}
            .response();

    // Sorting is optional: without a provider or with the day's tokens used up, the caller still
    // gets a 200. The day is fixed before the call so that the check and the booking refer to the
    // same one.
    const QDate day = UsageLimits::today();
    if (m_ctx.provider.configured() && m_ctx.limits.tokensLeft(caller.userId, day)) {
        // The request carries the message text but neither the image nor an e-mail address; those
        // stay in the stored record.
        const QJsonObject request =
            chatRequest(m_ctx.config.supportModel(), kSupportPrompt, message, 800);
        const ChatResult result = co_await m_ctx.provider.chat(request);
        // A provider error is not passed on, because the message is already saved; the provisional
        // verdict then stands.
        if (result.answer) {
            verdict = verdictFrom(result.answer->text);
            // A negative total means that no usage was reported. The estimate then includes the
            // prompt, which is sent along with the message.
            const qint64 tokens = result.answer->totalTokens >= 0
                                      ? result.answer->totalTokens
                                      : estimateTokens(kSupportPrompt.size() + message.size() +
                                                       result.answer->text.size());
            m_ctx.limits.addTokens(caller.userId, tokens, day);
            // The id made before storing ties this update to the saved message.
            m_ctx.store.setSupportVerdict(id, verdict.category, verdict.answer);
        }
    }
    co_return Response::json(200, QJsonObject{{u"ok"_s, true},
                                              {u"category"_s, verdict.category},
                                              {u"answer"_s, verdict.answer}});
}
