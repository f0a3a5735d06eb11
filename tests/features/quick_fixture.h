#pragma once

// What the view tests and the screenshot tools of the features share: recording the problems
// QML reports only through the message log, finding items in the visual tree, building a window
// scene around a view, the engine setup of a view test, and the loop of a screenshot tool over
// languages, palettes and scenes.

#include "../support/run_task.h"
#include "app_state.h"
#include "app_theme.h"

#include <QDir>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

/// While it lives, records the warnings and critical messages that come from QML: those that
/// mention a qrc:/ or .qml file or have a qt.qml category. Every message still goes on to the
/// handler installed before, which is installed again when the recorder goes. One at a time.
class QmlMessageRecorder
{
public:
    QmlMessageRecorder()
    {
        Q_ASSERT(!s_current);
        s_current = this;
        m_previous = qInstallMessageHandler(&QmlMessageRecorder::record);
    }
    ~QmlMessageRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QmlMessageRecorder(const QmlMessageRecorder &) = delete;
    QmlMessageRecorder &operator=(const QmlMessageRecorder &) = delete;

    QStringList messages() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    void clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_messages.clear();
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        QmlMessageRecorder *self = s_current;
        if (!self)
            return;
        if ((type == QtWarningMsg || type == QtCriticalMsg) &&
            (text.contains(QStringLiteral("qrc:/")) || text.contains(QStringLiteral(".qml")) ||
             QByteArray(context.category ? context.category : "").startsWith("qt.qml"))) {
            const QMutexLocker lock(&self->m_mutex);
            self->m_messages.append(text);
        }
        if (self->m_previous)
            self->m_previous(type, context, text);
    }

    inline static QmlMessageRecorder *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};

/// An item by its object name, searched depth-first through the visual tree (delegates have no
/// object parent, so findChild would miss them).
inline QQuickItem *findItem(QQuickItem *under, const QString &name)
{
    const QList<QQuickItem *> children = under->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

/// `type` as the view of a scene: named "view" and filling the window, with `more` properties.
inline QString viewItem(const QString &type, const QString &more = {})
{
    return more.isEmpty()
               ? QStringLiteral("%1 { objectName: \"view\"; anchors.fill: parent }").arg(type)
               : QStringLiteral("%1 { objectName: \"view\"; anchors.fill: parent; %2 }")
                     .arg(type, more);
}

/// The object a property of `object` holds.
inline QObject *objectProperty(QObject *object, const char *name)
{
    return object->property(name).value<QObject *>();
}

/// Sets the learner's language through a profile update (none when it is that already).
inline void setLearnerLanguage(AppState &state, const QString &lang)
{
    if (state.learner()->language() == lang)
        return;
    LearnerState::ProfileUpdate update;
    update.language = lang;
    run(state.learner()->updateProfile(update));
}

/// A window of `size` in the app's background colour, mirrored while the learner's language is
/// written right to left, holding `content` (QML; the view and what it needs), with `imports`.
/// Null, with the errors in the log, when it does not load.
inline std::unique_ptr<QQuickWindow>
createScene(QQmlEngine &engine, const QStringList &imports, const QString &content, QSize size,
            const QUrl &url = QUrl(QStringLiteral("qrc:/test/Scene.qml")))
{
    QString source;
    for (const QString &module : imports)
        source += QStringLiteral("import ") + module + u'\n';
    source += QStringLiteral(R"(Window {
    width: %2; height: %3; visible: true
    color: AppColors.bgDarkest
    LayoutMirroring.enabled: Texts.rightToLeft
    LayoutMirroring.childrenInherit: true
    %1
}
)")
                  .arg(content, QString::number(size.width()), QString::number(size.height()));
    QQmlComponent component(&engine);
    component.setData(source.toUtf8(), url);
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        qWarning().noquote() << component.errorString();
    return window;
}

/// Controls in the Basic style, and an engine that finds the app's modules in the resources.
inline std::unique_ptr<QQmlEngine> newQuickEngine()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    return engine;
}

/// The engine of a view test and the QML warnings since the last clearWarnings(), those the
/// engine reports and those that only reach the message log. startQuick() in initTestCase,
/// clearWarnings() in init, stopQuick() in cleanupTestCase, noWarnings() at the end of a test.
struct QuickViewFixture
{
    std::unique_ptr<QQmlEngine> engine;
    QList<QQmlError> engineWarnings;
    std::optional<QmlMessageRecorder> recorder;

    /// findItem, under the name the view tests call it by.
    static QQuickItem *find(QQuickItem *under, const QString &name)
    {
        return findItem(under, name);
    }

    /// The scene's view.
    static QQuickItem *view(QQuickWindow *window)
    {
        return findItem(window->contentItem(), QStringLiteral("view"));
    }

    /// The page a stack shows now, where the view is a stack.
    static QQuickItem *currentPage(QQuickWindow *window)
    {
        return view(window)->property("currentItem").value<QQuickItem *>();
    }

    /// Clicks the middle of an item, which must be there and visible.
    static void click(QQuickWindow *window, QQuickItem *item)
    {
        QVERIFY(item);
        QVERIFY(item->isVisible());
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }

    /// Types text into whatever has the focus.
    static void type(QQuickWindow *window, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    static QString focusedName(QQuickWindow *window)
    {
        return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
    }

    /// The engine, then the message recorder.
    void startQuick()
    {
        engine = newQuickEngine();
        engine->setOutputWarningsToStandardError(true);
        QObject::connect(
            engine.get(), &QQmlEngine::warnings, engine.get(),
            [this](const QList<QQmlError> &warnings) { engineWarnings.append(warnings); });
        recorder.emplace();
    }

    /// The message handler as before, then the engine gone.
    void stopQuick()
    {
        recorder.reset();
        engine.reset();
    }

    void clearWarnings()
    {
        engineWarnings.clear();
        if (recorder)
            recorder->clear();
    }

    /// True when QML reported nothing; else the warnings go to the log once more.
    bool noWarnings() const
    {
        const QStringList messages = recorder ? recorder->messages() : QStringList();
        for (const auto &warning : std::as_const(engineWarnings))
            qWarning().noquote() << warning.toString();
        for (const auto &message : messages)
            qWarning().noquote() << message;
        return engineWarnings.isEmpty() && messages.isEmpty();
    }
};

/// A scene of a screenshot tool: its name (in the file name, and matched by MORVIK_SHOTS_ONLY),
/// the QML in the window, its size (empty: the runner's) and what to do before the picture is
/// taken, given the window and its view; false stops the tool with an error.
struct Shot
{
    QString name;
    QString view;
    QSize size;
    std::function<bool(QQuickWindow *window, QQuickItem *view)> prepare;
};

/// The rows "scene", "light", "lang" of a view test: every scene in both palettes and in German,
/// English and Arabic (right to left).
inline void addSceneRows(const QList<Shot> &scenes)
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("lang");
    for (const Shot &shot : scenes) {
        for (const bool light : {false, true}) {
            for (const char *lang : {"de", "en", "ar"})
                QTest::addRow("%s %s %s", qPrintable(shot.name), light ? "light" : "dark", lang)
                    << shot.name << light << QString::fromLatin1(lang);
        }
    }
}

/// A language and the palettes to take it in (false: dark, true: light).
struct ShotLanguage
{
    QString lang;
    QList<bool> palettes;
};

/// The languages, each in the dark and the light palette.
inline QList<ShotLanguage> inBothPalettes(const QStringList &langs)
{
    QList<ShotLanguage> languages;
    for (const QString &lang : langs)
        languages.append({lang, {false, true}});
    return languages;
}

/// The loop of a screenshot tool: for each language, palette and scene it shows the scene,
/// prepares it, waits for it to settle and saves <dir>/<scene>-<dark|light>-<lang>.png.
///   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
///   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
///   MORVIK_SHOTS_SIZE=<w>x<h>     the size of scenes without their own, where a tool offers it
class ShotRunner
{
public:
    QStringList imports;
    QUrl url;
    QSize size{1280, 900};
    int settleMs = 800;

    /// Reads MORVIK_SHOTS_DIR and makes the folder, and MORVIK_SHOTS_ONLY. False, with a
    /// message, when the folder is not given; the tool then exits with 2.
    bool readEnvironment()
    {
        m_out = qEnvironmentVariable("MORVIK_SHOTS_DIR");
        if (m_out.isEmpty()) {
            qWarning("Set MORVIK_SHOTS_DIR to the folder for the screenshots.");
            return false;
        }
        QDir().mkpath(m_out);
        m_only = qEnvironmentVariable("MORVIK_SHOTS_ONLY");
        return true;
    }

    /// Takes the size from MORVIK_SHOTS_SIZE when it is given.
    void readSize()
    {
        const QStringList given = qEnvironmentVariable("MORVIK_SHOTS_SIZE").split(u'x');
        if (given.size() == 2)
            size = QSize(given.at(0).toInt(), given.at(1).toInt());
    }

    /// Takes the pictures with the learner of `state` (who is AppState's instance until the
    /// end) and returns the tool's exit code: 0 when all are saved, 1 at the first failure.
    int shoot(AppState &state, const QList<ShotLanguage> &languages,
              const QList<Shot> &scenes) const
    {
        using namespace Qt::StringLiterals;
        const std::unique_ptr<QQmlEngine> engine = newQuickEngine();
        int saved = 0;
        for (const auto &[lang, palettes] : languages) {
            setLearnerLanguage(state, lang);
            for (const bool light : palettes) {
                AppTheme::use(light);
                for (const Shot &scene : scenes) {
                    if (!scene.name.contains(m_only))
                        continue;
                    auto window = createScene(*engine, imports, scene.view,
                                              scene.size.isEmpty() ? size : scene.size, url);
                    if (!window || !QTest::qWaitForWindowExposed(window.get()))
                        return 1;
                    QQuickItem *view = findItem(window->contentItem(), u"view"_s);
                    if (!view) {
                        qWarning("No view in %s.", qPrintable(scene.name));
                        return 1;
                    }
                    if (scene.prepare && !scene.prepare(window.get(), view)) {
                        qWarning("Preparing %s failed.", qPrintable(scene.name));
                        return 1;
                    }
                    QTest::qWait(settleMs);
                    const QString file = u"%1/%2-%3-%4.png"_s.arg(
                        m_out, scene.name, light ? u"light"_s : u"dark"_s, lang);
                    if (!window->grabWindow().save(file))
                        return 1;
                    ++saved;
                }
            }
        }
        AppState::setInstance(nullptr);
        qInfo("%d screenshots in %s", saved, qPrintable(m_out));
        return 0;
    }

private:
    QString m_out;
    QString m_only;
};
