/*
 * Builds the German texts that have a model grade a learner's typed answer, and reads the reply.
 * The instruction fixes the shape of the reply and the task carries the data to grade. The verdict
 * looks up the same key "correct" that the instruction names, so the two must change together.
 */
#include "judge_prompt.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace JudgePrompt {

QString instruction()
{
    return u"Du bist ein knapper, fairer Prüfer. Der Lernende beantwortet eine Frage in eigenen "
           u"Worten. Bewerte NUR den Inhalt: Ist die Kernaussage richtig? Formulierung, "
           u"Reihenfolge und Vollständigkeit von Nebendetails zählen NICHT, solange der "
           u"Kernpunkt stimmt. Rechtschreib- und Grammatikfehler zählen nicht. Eine Antwort, die "
           u"das Gegenteil behauptet oder den Kern verfehlt, ist falsch. Antworte NUR mit JSON: "
           u"{\"correct\": boolean}"_s;
}

QString task(const QString &question, const QString &modelAnswer, const QStringList &accept,
             const QString &given)
{
    QString text = u"Frage: "_s + question + u"\nMusterlösung: "_s + modelAnswer;
    if (!accept.isEmpty())
        text += u"\nWeitere gültige Fassungen: "_s + accept.join(u" / "_s);
    text += u"\nAntwort des Lernenden: "_s + given;
    return text;
}

bool verdict(const QJsonValue &answer)
{
    // A list, a missing key or the number 1 is unequal to the boolean true and counts as not
    // correct.
    return answer.isObject() && answer.toObject().value(u"correct"_s) == QJsonValue(true);
}

} // namespace JudgePrompt
