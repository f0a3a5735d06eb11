#pragma once

#include <QObject>
#include <QPointer>

/// For a page's controller: points `current` at `next`, following the given signals of that
/// object with `onChange` and no longer the old one's. False when it was that object already.
template<typename Source, typename Receiver, typename Slot, typename... Signals>
bool follow(QPointer<Source> &current, Source *next, Receiver *receiver, Slot onChange,
            Signals... notifiers)
{
    if (current == next)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = next;
    if (next)
        (QObject::connect(next, notifiers, receiver, onChange), ...);
    return true;
}
