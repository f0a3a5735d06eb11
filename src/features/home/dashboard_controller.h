#pragma once

#include "app_state.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The learner's overview: greeting, streak, daily goal and level, due reviews, recent topics
/// and the entry points. Figures follow the application state; the present is read when the
/// state changes (tests set it).
class DashboardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(int streak READ streak NOTIFY changed)
    Q_PROPERTY(bool goalReached READ goalReached NOTIFY changed)
    Q_PROPERTY(double goalProgress READ goalProgress NOTIFY changed)
    Q_PROPERTY(QString goalTitle READ goalTitle NOTIFY changed)
    Q_PROPERTY(QString goalFigure READ goalFigure NOTIFY changed)
    Q_PROPERTY(QString levelLabel READ levelLabel NOTIFY changed)
    Q_PROPERTY(double levelProgress READ levelProgress NOTIFY changed)
    Q_PROPERTY(QString levelFigure READ levelFigure NOTIFY changed)
    Q_PROPERTY(bool showReviewCard READ showReviewCard NOTIFY changed)
    Q_PROPERTY(int dueCount READ dueCount NOTIFY changed)
    Q_PROPERTY(QString reviewTitle READ reviewTitle NOTIFY changed)
    Q_PROPERTY(QString reviewLine READ reviewLine NOTIFY changed)
    Q_PROPERTY(bool canStartReview READ canStartReview CONSTANT)
    Q_PROPERTY(QVariantList recentTopics READ recentTopics NOTIFY changed)
    Q_PROPERTY(QVariantList startModes READ startModes NOTIFY changed)
    Q_PROPERTY(QVariantList modules READ modules NOTIFY changed)

public:
    explicit DashboardController(QObject *parent = nullptr);

    /// "greetingMorning" before 11, "greetingEvening" from 18, else "greetingDay".
    static QString greetingKey(const QTime &time);

    AppState *state() const { return m_state; }
    void setState(AppState *state);
    /// The present the figures are read at; the clock when never set.
    void setNow(const QDateTime &now);

    bool hasProfile() const;
    QString greeting() const;
    QString displayName() const;
    QString avatarLetter() const;
    int streak() const;
    bool goalReached() const;
    double goalProgress() const;
    QString goalTitle() const;
    QString goalFigure() const;
    QString levelLabel() const;
    double levelProgress() const;
    QString levelFigure() const;
    bool showReviewCard() const;
    int dueCount() const;
    QString reviewTitle() const;
    QString reviewLine() const;
    /// The exercise runner is not part of this build yet.
    bool canStartReview() const { return false; }
    /// Each: `text`, `hasCourse` (a course of that title exists), `enabled` (its page can open).
    QVariantList recentTopics() const;
    /// Each: `key`, `title`, `desc`, `glyph` (RGlyph kind), `enabled`.
    QVariantList startModes() const;
    QVariantList modules() const;

signals:
    void stateChanged();
    void changed();

private:
    QDateTime now() const;
    QVariantList entries(const QList<std::pair<QString, int>> &defs) const;

    QPointer<AppState> m_state;
    QDateTime m_now;
};
