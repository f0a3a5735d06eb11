#pragma once

#include "exercise_list.h"
#include "lesson_value.h"
#include "models/exercise.h"
#include "models/lesson.h"
#include "page_controller.h"
#include "screen_display.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The lesson player's pages: the plan first (index 0), then each screen (1 to N). It says
/// what the top row, the body and the bottom buttons show, and turns the lesson's quiz into the
/// exercises the runner gets when the learner finishes.
class LessonPlayerController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    /// The lesson to play.
    Q_PROPERTY(LessonValue lesson READ lessonValue WRITE setLessonValue NOTIFY lessonChanged)
    /// The block's title and goal, or the learner's topic: names the quiz's source.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)

    Q_PROPERTY(QString lessonTitle READ lessonTitle NOTIFY lessonChanged)
    Q_PROPERTY(QString center READ center NOTIFY lessonChanged)
    Q_PROPERTY(QVariantList branches READ branches NOTIFY lessonChanged)
    Q_PROPERTY(int screenCount READ screenCount NOTIFY lessonChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY lessonChanged)

    Q_PROPERTY(int index READ index NOTIFY pageChanged)
    /// "3/7": the page's number and the number of pages.
    Q_PROPERTY(QString counter READ counter NOTIFY pageChanged)
    /// (index + 1) / pages.
    Q_PROPERTY(double progress READ progress NOTIFY pageChanged)
    Q_PROPERTY(bool onPlan READ onPlan NOTIFY pageChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY pageChanged)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY nextLabelChanged)
    /// The next button's icon: an arrow, or on the last page a quiz or a check icon.
    Q_PROPERTY(QUrl nextIcon READ nextIcon NOTIFY pageChanged)
    Q_PROPERTY(bool hasQuiz READ hasQuiz NOTIFY lessonChanged)

    /// The screen of the page (empty on the plan).
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY pageChanged)
    /// What the screen's visual shows: a ScreenDisplay as a map.
    Q_PROPERTY(QVariantMap screen READ screen NOTIFY pageChanged)
    Q_PROPERTY(QString narration READ narration NOTIFY pageChanged)
    /// What reading aloud would say: the screen's foreign words, else its narration.
    Q_PROPERTY(QString speakText READ speakText NOTIFY pageChanged)

public:
    explicit LessonPlayerController(QObject *parent = nullptr);

    static QUrl arrowIcon() { return QUrl(QStringLiteral("qrc:/icons/chevron-right.svg")); }
    static QUrl quizIcon() { return QUrl(QStringLiteral("qrc:/Morvik/Lessons/icons/quiz.svg")); }
    static QUrl checkIcon() { return QUrl(QStringLiteral("qrc:/icons/check.svg")); }

    const Lesson &lesson() const { return m_lesson; }
    void setLesson(const Lesson &lesson);
    LessonValue lessonValue() const { return LessonValue(m_lesson); }
    void setLessonValue(const LessonValue &lesson) { setLesson(lesson.lesson()); }
    /// From the stored form; a form that cannot be read leaves an empty lesson.
    void setLessonMap(const QVariantMap &map);
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QString lessonTitle() const { return m_lesson.title; }
    QString center() const { return m_lesson.center; }
    QVariantList branches() const;
    int screenCount() const { return int(m_lesson.screens.size()); }
    int pageCount() const { return screenCount() + 1; }

    int index() const { return m_index; }
    QString counter() const;
    double progress() const { return double(m_index + 1) / pageCount(); }
    bool onPlan() const { return m_index == 0; }
    bool canGoBack() const { return m_index > 0; }
    QString nextLabel() const;
    QUrl nextIcon() const;
    bool hasQuiz() const { return !quizExercises().isEmpty(); }

    QString screenTitle() const;
    QVariantMap screen() const;
    QString narration() const;
    QString speakText() const;

    /// "lektion:" and the trimmed, lower-cased title; "lektion" without a title.
    QString sourceLabel() const;
    /// One exercise per quiz question with a question text, in order.
    QList<Exercise> quizExercises() const;

    /// The next page, or at the end the quiz (or closing without one).
    Q_INVOKABLE void next();
    Q_INVOKABLE void back();

signals:
    void lessonChanged();
    void titleChanged();
    void pageChanged();
    void nextLabelChanged();
    /// The quiz goes to the runner: its exercises, the first one's source and the lesson's
    /// title. The player closes when the runner is done.
    void practiceRequested(const ExerciseList &exercises, const QString &source,
                           const QString &title);
    /// Finished without a quiz: the player closes.
    void closeRequested();

protected:
    void onLanguageChanged() override { emit nextLabelChanged(); }

private:
    const LessonScreen *current() const;
    void setIndex(int index);

    Lesson m_lesson;
    QString m_title;
    int m_index = 0;
};
