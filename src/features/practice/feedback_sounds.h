#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

class QSoundEffect;

/// The runner's own player of the two feedback sounds. Each sound is loaded when it is first
/// wanted; on a machine without an audio output nothing is loaded and nothing plays.
class FeedbackSounds : public QObject
{
public:
    explicit FeedbackSounds(QObject *parent = nullptr);
    ~FeedbackSounds() override;

    static QUrl source(bool correct);

    void play(bool correct);

private:
    std::unique_ptr<QSoundEffect> m_right;
    std::unique_ptr<QSoundEffect> m_wrong;
};
