#include "feedback_sounds.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Whether there is a sound server to play to. On Linux Qt plays through PulseAudio (or
// PipeWire's Pulse service), whose absence it reports with a warning on every first use; its
// socket tells beforehand. Elsewhere the system's audio is always there to ask.
bool soundServerPresent()
{
#if defined(Q_OS_LINUX)
    static const bool present = [] {
        if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            return true;
        QStringList sockets{u"/run/pulse/native"_s, u"/var/run/pulse/native"_s};
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty())
            sockets.prepend(QDir(runtime).filePath(u"pulse/native"_s));
        return std::any_of(sockets.begin(), sockets.end(),
                           [](const QString &path) { return QFileInfo::exists(path); });
    }();
    return present;
#else
    return true;
#endif
}

} // namespace

FeedbackSounds::FeedbackSounds(QObject *parent) : QObject(parent) {}

FeedbackSounds::~FeedbackSounds() = default;

QUrl FeedbackSounds::source(bool correct)
{
    return QUrl(correct ? u"qrc:/sfx/correct.wav"_s : u"qrc:/sfx/wrong.wav"_s);
}

void FeedbackSounds::play(bool correct)
{
    // Without an output there is nothing to play to; the learner loses nothing.
    if (!soundServerPresent() || QMediaDevices::defaultAudioOutput().isNull())
        return;
    std::unique_ptr<QSoundEffect> &effect = correct ? m_right : m_wrong;
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(source(correct));
        effect->setVolume(0.7f);
    }
    // A sound that cannot be decoded or played stays silent; the answer is booked regardless.
    effect->play();
}
