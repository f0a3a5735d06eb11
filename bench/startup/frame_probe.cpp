// A probe for the startup benchmark (run-startup-bench.sh), loaded into an unchanged program as
// a Qt generic plugin: QT_PLUGIN_PATH=<bin>/bench-plugins QT_QPA_GENERIC_PLUGINS=benchframeprobe.
// It writes one line per event to the file named by BENCH_PROBE_LOG, each starting with the
// wall-clock time (CLOCK_REALTIME, microseconds):
//   <seconds.micro> frame                 the first frame that was rendered and swapped
//   <seconds.micro> key Return            a Return or Enter key press reaching a window
//   <seconds.micro> shown <label> <count> the swap of the first frame in whose scene-graph
//                                         sync the label's items were on screen
// BENCH_PROBE_ITEMS lists the labels, separated by spaces: label=[Type.]objectName[*count].
// An item is on screen when it and all its ancestors are visible with an opacity above zero,
// it has a size, it overlaps the window, and (a Text) its text is not empty; with a Type,
// it must lie inside an item of that QML type. A label is met when at least count (default 1)
// such items exist. The tree is read in beforeSynchronizing, while the GUI thread waits for the
// sync, so what is read is what that frame draws; the line is written at that frame's swap.
// For checking by eye: with BENCH_PROBE_GRAB=PREFIX, the window is grabbed right after each
// label's line into PREFIX<label>.png (this renders once more; not for measured runs).
#include <QByteArray>
#include <QEvent>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QList>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Target
{
    QByteArray label;
    QByteArray type; // empty: anywhere
    QString objectName;
    int count = 1;
    bool synced = false; // met in a sync whose frame has not been swapped yet
    bool reported = false;
    int seen = 0;
};

bool isOfType(const QObject *object, const QByteArray &type)
{
    // A QML document's type is a class named "<Type>_QMLTYPE_<n>" (or "<Type>_QML_<n>").
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const QByteArray name(meta->className());
        if (name == type || (name.startsWith(type) && name.mid(type.size()).startsWith("_QML")))
            return true;
    }
    return false;
}

class FrameProbe : public QObject
{
public:
    FrameProbe()
    {
        const QByteArray path = qgetenv("BENCH_PROBE_LOG");
        if (!path.isEmpty())
            m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        for (const QByteArray &entry : qgetenv("BENCH_PROBE_ITEMS").simplified().split(' ')) {
            const qsizetype eq = entry.indexOf('=');
            if (eq <= 0)
                continue;
            Target t;
            t.label = entry.left(eq);
            QByteArray what = entry.mid(eq + 1);
            if (const qsizetype star = what.indexOf('*'); star >= 0) {
                t.count = qMax(1, what.mid(star + 1).toInt());
                what.truncate(star);
            }
            if (const qsizetype dot = what.lastIndexOf('.'); dot >= 0) {
                t.type = what.left(dot);
                what = what.mid(dot + 1);
            }
            t.objectName = QString::fromUtf8(what);
            if (m_targets.size() < 64)
                m_targets.append(t);
        }
        m_open = m_targets.size();
        m_grab = QString::fromLocal8Bit(qgetenv("BENCH_PROBE_GRAB"));
        qApp->installEventFilter(this);
    }

    ~FrameProbe() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched); window && !m_window) {
                m_window = window;
                connect(window, &QQuickWindow::beforeSynchronizing, this, &FrameProbe::onSync,
                        Qt::DirectConnection);
                connect(
                    window, &QQuickWindow::afterRendering, this, [this] { m_rendered = true; },
                    Qt::DirectConnection);
                connect(window, &QQuickWindow::frameSwapped, this, &FrameProbe::onSwapped,
                        Qt::DirectConnection);
            }
        } else if (event->type() == QEvent::KeyPress && qobject_cast<QWindow *>(watched)) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                write(now() + " key Return\n");
        }
        return false;
    }

private:
    static QByteArray now()
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%lld.%06ld", static_cast<long long>(ts.tv_sec),
                      ts.tv_nsec / 1000);
        return QByteArray(buffer);
    }

    void write(const QByteArray &line)
    {
        if (m_fd < 0)
            return;
        QMutexLocker lock(&m_mutex);
        [[maybe_unused]] const auto written = ::write(m_fd, line.constData(), line.size());
    }

    // Render thread (threaded loop) or GUI thread (basic and software loops); either way the
    // GUI thread does not change the items meanwhile.
    void onSync()
    {
        if (m_open == 0 || !m_window)
            return;
        for (Target &t : m_targets)
            t.seen = 0;
        const QRectF bounds(0, 0, m_window->width(), m_window->height());
        walk(m_window->contentItem(), bounds, 0);
        for (Target &t : m_targets) {
            if (!t.reported && t.seen >= t.count)
                t.synced = true;
        }
    }

    // `inside` has bit i set below an item of target i's type.
    void walk(QQuickItem *item, const QRectF &bounds, quint64 inside)
    {
        if (!item->isVisible() || item->opacity() <= 0.0)
            return;
        for (qsizetype i = 0; i < m_targets.size(); ++i) {
            Target &t = m_targets[i];
            const quint64 bit = quint64(1) << i;
            if (t.reported)
                continue;
            if (!t.type.isEmpty() && !(inside & bit) && isOfType(item, t.type))
                inside |= bit;
            if ((t.type.isEmpty() || (inside & bit)) && item->objectName() == t.objectName &&
                onScreen(item, bounds))
                ++t.seen;
        }
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children)
            walk(child, bounds, inside);
    }

    static bool onScreen(QQuickItem *item, const QRectF &bounds)
    {
        if (item->width() <= 0 || item->height() <= 0)
            return false;
        if (!item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(bounds))
            return false;
        // A label whose text is still to come shows nothing yet.
        return !item->inherits("QQuickText") || !item->property("text").toString().isEmpty();
    }

    void onSwapped()
    {
        if (!m_rendered)
            return;
        m_rendered = false;
        const QByteArray stamp = now();
        if (!m_firstFrame) {
            m_firstFrame = true;
            write(stamp + " frame\n");
        }
        for (Target &t : m_targets) {
            if (t.synced && !t.reported) {
                t.reported = true;
                --m_open;
                write(stamp + " shown " + t.label + ' ' + QByteArray::number(t.seen) + '\n');
                if (!m_grab.isEmpty()) {
                    const QString file =
                        m_grab + QString::fromUtf8(t.label) + QLatin1String(".png");
                    QMetaObject::invokeMethod(
                        this, [this, file] { m_window->grabWindow().save(file); },
                        Qt::QueuedConnection);
                }
            }
        }
    }

    int m_fd = -1;
    QMutex m_mutex;
    QList<Target> m_targets;
    int m_open = 0;
    QQuickWindow *m_window = nullptr;
    QString m_grab;
    std::atomic<bool> m_rendered = false;
    bool m_firstFrame = false;
};

} // namespace

class FrameProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "frame_probe.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        if (key.compare(QLatin1String("benchframeprobe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new FrameProbe;
    }
};

#include "frame_probe.moc"
