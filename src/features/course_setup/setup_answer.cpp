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

bool isKnown(Experience experience)
{
    return QMetaEnum::fromType<Experience>().valueToKey(int(experience)) != nullptr;
}

bool isKnown(Depth depth)
{
    return QMetaEnum::fromType<Depth>().valueToKey(int(depth)) != nullptr;
}

} // namespace SetupAnswer
