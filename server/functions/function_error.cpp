/*
 * Builds the refusals of the server functions as values with status, code and German answer, which
 * response turns into the JSON reply. Callers can pass them along or add to extra before that.
 */
#include "function_error.h"

using namespace Qt::StringLiterals;

Response FunctionError::response() const
{
    // Starts from extra so that the three fixed fields overwrite entries of the same name.
    QJsonObject body = extra;
    body.insert(u"ok"_s, false);
    body.insert(u"error"_s, code);
    body.insert(u"answer"_s, answer);
    return Response::json(status, body);
}

namespace FunctionErrors {

FunctionError badRequest(const QString &answer)
{
    return {400, u"bad_request"_s, answer, {}};
}

FunctionError payloadTooLarge()
{
    return {413,
            u"payload_too_large"_s,
            u"Die Anfrage ist zu groß. Bitte schicke ein kleineres Bild oder eine kürzere "
            u"Aufnahme."_s,
            {}};
}

FunctionError noProvider()
{
    return {503,
            u"no_provider"_s,
            u"Für Morvik ist kein KI-Anbieter eingerichtet. Wer das Backend betreibt, trägt in "
            u"dessen settings.ini unter [ai] die Adresse base_url und den Schlüssel api_key ein "
            u"(oder setzt die Umgebungsvariable MORVIK_AI_API_KEY)."_s,
            {}};
}

FunctionError perMinuteLimit()
{
    // Shares status and code with dailyTokenLimit; the limit field is what lets a program tell the
    // two apart.
    return {429,
            u"rate_limited"_s,
            u"Das waren gerade sehr viele Anfragen. Warte bitte eine Minute und versuche es dann "
            u"noch einmal."_s,
            {{u"limit"_s, u"requests_per_minute"_s}}};
}

FunctionError dailyTokenLimit()
{
    return {429,
            u"rate_limited"_s,
            u"Dein KI-Kontingent für heute ist aufgebraucht. Morgen geht es weiter."_s,
            {{u"limit"_s, u"tokens_per_day"_s}}};
}

FunctionError speechUnavailable()
{
    // Used when the program is missing or can't start; speechFailed covers runs that started but
    // gave no usable sound.
    return {503,
            u"speech_unavailable"_s,
            u"Die Sprachausgabe ist auf dem Server nicht eingerichtet (espeak-ng fehlt)."_s,
            {}};
}

FunctionError speechFailed()
{
    return {500,
            u"speech_failed"_s,
            u"Die Sprachausgabe hat gerade nicht geklappt. Bitte versuche es noch einmal."_s,
            {}};
}

} // namespace FunctionErrors
