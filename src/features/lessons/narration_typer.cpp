/*
 * Reveals a text a few characters at a time, on the beat of a timer that runs only while needed. A
 * typer signs on to its clock while it has text left and signs off when done. The clock keeps the
 * set of its users and stops when the last one leaves, so typers sharing it don't cut each other
 * off.
 */
#include "narration_typer.h"

TypingClock::TypingClock(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &TypingClock::tick);
}

void TypingClock::setInterval(int ms)
{
    if (m_interval == ms)
        return;
    m_interval = ms;
    m_timer.setInterval(ms);
    emit intervalChanged();
}

void TypingClock::setManual(bool manual)
{
    if (m_manual == manual)
        return;
    m_manual = manual;
    // The users and the running state stay as they are; only the source of the beats changes.
    if (m_running) {
        if (manual)
            m_timer.stop();
        else
            m_timer.start();
    }
    emit manualChanged();
}

void TypingClock::start(const QObject *user)
{
    m_users.insert(user);
    // Starting an active QTimer again would restart its interval and delay the beat for typers
    // already sharing it.
    if (!m_manual && !m_timer.isActive())
        m_timer.start();
    setRunning(true);
}

void TypingClock::stop(const QObject *user)
{
    m_users.remove(user);
    if (!m_users.isEmpty())
        return;
    m_timer.stop();
    setRunning(false);
}

void TypingClock::advance(int count)
{
    // A slot may stop the clock during a beat, so m_running is tested before each one.
    for (int i = 0; i < count && m_running; ++i)
        emit tick();
}

void TypingClock::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

NarrationTyper::NarrationTyper(QObject *parent) : QObject(parent)
{
    m_ownClock.setInterval(kIntervalMs);
    setClock(nullptr);
}

NarrationTyper::~NarrationTyper()
{
    // A clock handed in outlives the strip; it must not go on beating for nothing.
    if (m_clock)
        m_clock->stop(this);
}

void NarrationTyper::setClock(TypingClock *clock)
{
    TypingClock *next = clock ? clock : &m_ownClock;
    if (m_clock == next)
        return;
    if (m_clock) {
        disconnect(m_clock, nullptr, this, nullptr);
        m_clock->stop(this);
    }
    m_clock = next;
    connect(m_clock, &TypingClock::tick, this, &NarrationTyper::onTick);
    if (!done())
        m_clock->start(this);
    if (clock || m_clock != &m_ownClock)
        emit clockChanged();
}

void NarrationTyper::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
    restart();
}

void NarrationTyper::restart()
{
    m_shown = 0;
    emit shownChanged();
    if (!m_clock)
        return;
    if (done())
        m_clock->stop(this);
    else
        m_clock->start(this);
}

void NarrationTyper::onTick()
{
    // The tick connection stays after signing off, so a shared clock kept going by another typer
    // still reaches a finished one.
    if (done()) {
        m_clock->stop(this);
        return;
    }
    // Five plain characters show as 2, 4, 5. For "a", an emoji of two units and "b", stopping at 2
    // would split the emoji, so the steps are 3 and 4.
    qsizetype next = std::min(m_shown + kCharsPerTick, m_text.size());
    // Never half of a character that takes two code units (most emoji).
    if (next < m_text.size() && m_text.at(next).isLowSurrogate())
        ++next;
    m_shown = next;
    emit shownChanged();
    if (done())
        m_clock->stop(this);
}
