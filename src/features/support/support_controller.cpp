/*
 * Collects a support message with an optional address and photo, submits it and keeps either the
 * reply or an error text for the page. The setters signal their changes, and sendAsync takes its
 * own copies of the input before it waits. A successful send clears the message and the photo but
 * keeps the address.
 */
#include "support_controller.h"

#include "failure_text.h"
#include "page_call.h"

#include <QFile>

using namespace Qt::StringLiterals;

SupportController::SupportController(QObject *parent) : PageController(parent) {}

void SupportController::setSupportAi(SupportAi *supportAi)
{
    setPart(this, m_supportAi, supportAi, &SupportController::supportAiChanged);
}

void SupportController::setLearner(LearnerState *learner)
{
    if (m_learner == learner)
        return;
    m_learner = learner;
    emit learnerChanged();
    // Taken over once, at assignment; later profile changes do not overwrite what the learner has
    // typed.
    if (learner && learner->profile())
        setEmail(learner->profile()->email());
}

void SupportController::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void SupportController::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

QString SupportController::photoLabel() const
{
    const QString photo = t(u"photo"_s);
    return hasImage() ? photo + u" ✓"_s : photo;
}

QString SupportController::mediaTypeFor(const QString &path)
{
    // The folder part is cut off first so that a dot in it is not taken for an extension:
    // "/a.png/photo" counts as having none.
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    return extension == u"png"_s ? u"image/png"_s : u"image/jpeg"_s;
}

QString SupportController::fileNameOf(const QString &path)
{
    // lastIndexOf gives -1 for a missing separator, so a bare name starts at 0 and is returned
    // whole.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

void SupportController::chooseImage(const QUrl &file)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    // Bytes, type and name are replaced together before the one signal that covers them all.
    m_imageBytes = f.readAll();
    m_imageMediaType = mediaTypeFor(path);
    m_imageName = fileNameOf(path);
    emit imageChanged();
}

void SupportController::removeImage()
{
    if (!m_imageBytes)
        return;
    // The bytes alone decide whether a picture is attached; the media type may stay, as
    // chooseImage sets it again.
    m_imageBytes.reset();
    m_imageName.clear();
    emit imageChanged();
}

void SupportController::send()
{
    sendAsync();
}

QCoro::Task<void> SupportController::sendAsync()
{
    const QString message = m_message.trimmed();
    if (!m_supportAi || message.isEmpty() || m_sending)
        co_return;
    const QString email = m_email.trimmed();
    std::optional<QString> image;
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    if (m_imageBytes)
        image = QString::fromLatin1(m_imageBytes->toBase64());
    const QString mediaType = m_imageMediaType;
    const AppStrings texts = strings();
    // Set before the await, so a second send during the wait returns at the check above.
    setSending(true);
    setError({});
    setResult(std::nullopt);
    const auto reply =
        co_await awaitForPage(this, m_supportAi->submitSupport(email, image, mediaType, message));
    // Must come before any use of a member, because the page no longer exists in this case.
    if (reply.pageGone())
        co_return;
    if (reply.failed()) {
        // Shown under the form; the message and the photo stay for another try.
        setError(FailureText::ofSupport(reply.failure(), texts));
    } else {
        setResult(*reply);
        setMessage({});
        removeImage();
    }
    setSending(false);
}

void SupportController::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

void SupportController::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void SupportController::setResult(std::optional<SupportResult> result)
{
    m_result = std::move(result);
    emit resultChanged();
}
