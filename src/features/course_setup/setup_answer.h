#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The answers of the setup pages' questions. The records and the AI keep them as the German
/// words they always had; `storedWord` gives that word where an answer leaves the page.
namespace SetupAnswer {
Q_NAMESPACE
QML_ELEMENT

/// How much the learner has done with the subject or program already.
enum class Experience
{
    None,
    Some,
    Lots
};
Q_ENUM_NS(Experience)

/// How far each area of a course is built: a short list, or the list and its verification.
enum class Depth
{
    Complete,
    Basics
};
Q_ENUM_NS(Depth)

/// How big a build project should be.
enum class Size
{
    Small,
    Medium,
    Large
};
Q_ENUM_NS(Size)

/// "keine", "etwas" or "viel".
QString storedWord(Experience experience);
/// "komplett" or "basic".
QString storedWord(Depth depth);
/// "klein", "mittel" or "gross".
QString storedWord(Size size);

/// A number from QML names one of the answers.
bool isKnown(Experience experience);
bool isKnown(Depth depth);
bool isKnown(Size size);

} // namespace SetupAnswer
