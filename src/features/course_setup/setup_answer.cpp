/*
 * Turns the setup answers into the German words kept in records, and tells whether a number is a
 * declared answer. The conversions never fail: a value outside its enum gets "keine", "komplett"
 * or "mittel".
 */
#include "setup_answer.h"

#include <QMetaEnum>

using namespace Qt::StringLiterals;

namespace SetupAnswer {

QString storedWord(Experience experience)
{
    switch (experience) {
    case Experience::Some:
        return u"etwas"_s;
    case Experience::Lots:
        return u"viel"_s;
    case Experience::None:
        break;
    }
    return u"keine"_s;
}

QString storedWord(Depth depth)
{
    return depth == Depth::Basics ? u"basic"_s : u"komplett"_s;
}

QString storedWord(Size size)
{
    switch (size) {
    case Size::Small:
        return u"klein"_s;
    case Size::Large:
        return u"gross"_s;
    case Size::Medium:
        break;
    }
    return u"mittel"_s;
}

bool isKnown(Experience experience)
{
    // valueToKey gives null for a number without an enumerator, so 0 to 2 pass and 7 does not.
    return QMetaEnum::fromType<Experience>().valueToKey(int(experience)) != nullptr;
}

bool isKnown(Depth depth)
{
    return QMetaEnum::fromType<Depth>().valueToKey(int(depth)) != nullptr;
}

bool isKnown(Size size)
{
    return QMetaEnum::fromType<Size>().valueToKey(int(size)) != nullptr;
}

} // namespace SetupAnswer
