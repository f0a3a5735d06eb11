#include "support_controller.h"

#include <QFile>

using namespace Qt::StringLiterals;

SupportController::SupportController(QObject *parent) : PageController(parent) {}

void SupportController::setOrchestra(OrchestraService *orchestra)
{
    setPart(this, m_orchestra, orchestra, &SupportController::orchestraChanged);
}

void SupportController::setLearner(LearnerState *learner)
{
    if (m_learner == learner)
        return;
    m_learner = learner;
    emit learnerChanged();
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
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    return extension == u"png"_s ? u"image/png"_s : u"image/jpeg"_s;
}

QString SupportController::fileNameOf(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

void SupportController::chooseImage(const QUrl &file)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    m_imageBytes = f.readAll();
    m_imageMediaType = mediaTypeFor(path);
    m_imageName = fileNameOf(path);
    emit imageChanged();
}

void SupportController::removeImage()
{
    if (!m_imageBytes)
        return;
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
    if (!m_orchestra || message.isEmpty() || m_sending)
        co_return;
    const QPointer<SupportController> self(this);
    const QPointer<OrchestraService> orchestra = m_orchestra;
    const QString email = m_email.trimmed();
    std::optional<QString> image;
    if (m_imageBytes)
        image = QString::fromLatin1(m_imageBytes->toBase64());
    const QString mediaType = m_imageMediaType;
    const QString somethingFailed = t(u"somethingFailed"_s);
    setSending(true);
    setError({});
    setResult(std::nullopt);
    std::optional<SupportResult> result;
    QString failure;
    try {
        const SupportResult reply =
            co_await orchestra->submitSupport(email, image, mediaType, message);
        result = reply;
    } catch (const OrchestraException &e) {
        failure = e.message();
    } catch (...) {
        // Shown under the form; the message and the photo stay for another try.
        failure = somethingFailed;
    }
    if (!self)
        co_return;
    if (result) {
        setResult(result);
        setMessage({});
        removeImage();
    } else {
        setError(failure);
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
