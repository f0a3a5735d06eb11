#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// The beat of the narration's typing: every `interval` milliseconds while someone needs it. A
/// manual clock never runs by itself; `advance` gives its beats, so a test decides when time
/// passes. Several typers may share one clock; it runs while any of them types.
class TypingClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool manual READ manual WRITE setManual NOTIFY manualChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit TypingClock(QObject *parent = nullptr);

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool manual() const { return m_manual; }
    void setManual(bool manual);
    bool running() const { return m_running; }

    /// `user` needs the beat (until it stops it).
    void start(const QObject *user);
    void stop(const QObject *user);
    /// Manual clocks: `count` beats, each only while the clock still runs.
    Q_INVOKABLE void advance(int count = 1);

signals:
    void tick();
    void intervalChanged();
    void manualChanged();
    void runningChanged();

private:
    void setRunning(bool running);

    QTimer m_timer;
    QSet<const QObject *> m_users;
    int m_interval = 16;
    bool m_manual = false;
    bool m_running = false;
};

/// Types a narration out: from nothing, two more characters on every beat of its clock until
/// the whole text shows, then the clock stops. A new text starts again from the first
/// character; the clock stops when the typer goes.
class NarrationTyper : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// The clock to type by; without one the typer keeps its own of 16 milliseconds.
    Q_PROPERTY(TypingClock *clock READ clock WRITE setClock NOTIFY clockChanged)
    Q_PROPERTY(QString shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(int shownLength READ shownLength NOTIFY shownChanged)
    Q_PROPERTY(bool done READ done NOTIFY shownChanged)

public:
    static constexpr int kCharsPerTick = 2;
    static constexpr int kIntervalMs = 16;

    explicit NarrationTyper(QObject *parent = nullptr);
    ~NarrationTyper() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    TypingClock *clock() const { return m_clock; }
    void setClock(TypingClock *clock);

    QString shown() const { return m_text.left(m_shown); }
    int shownLength() const { return int(m_shown); }
    bool done() const { return m_shown >= m_text.size(); }

    /// Starts typing the text again from the first character.
    Q_INVOKABLE void restart();

signals:
    void textChanged();
    void clockChanged();
    void shownChanged();

private:
    void onTick();

    QString m_text;
    qsizetype m_shown = 0;
    TypingClock m_ownClock;
    QPointer<TypingClock> m_clock;
};
