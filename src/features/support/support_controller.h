#pragma once

#include "learner_state.h"
#include "page_controller.h"
#include "support_ai.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// A message to the support team, with an optional contact address and photo. A question may
/// come back answered at once.
class SupportController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(SupportAi *supportAi READ supportAi WRITE setSupportAi NOTIFY supportAiChanged)
    /// The signed-in learner, whose e-mail fills in the contact address.
    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    /// Filled with the account's e-mail when the page opens.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(QString imageName READ imageName NOTIFY imageChanged)
    Q_PROPERTY(QString imageMediaType READ imageMediaType NOTIFY imageChanged)
    /// "Foto", followed by " ✓" once a picture is chosen.
    Q_PROPERTY(QString photoLabel READ photoLabel NOTIFY imageChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    /// The reply answered a question (shown with a sparkle) rather than confirming receipt.
    Q_PROPERTY(bool resultIsAnswer READ resultIsAnswer NOTIFY resultChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultChanged)

public:
    explicit SupportController(QObject *parent = nullptr);

    SupportAi *supportAi() const { return m_supportAi; }
    void setSupportAi(SupportAi *supportAi);
    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    bool hasImage() const { return m_imageBytes.has_value(); }
    QString imageName() const { return m_imageName; }
    QString imageMediaType() const { return m_imageMediaType; }
    QString photoLabel() const;
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }
    bool hasResult() const { return m_result.has_value(); }
    bool resultIsAnswer() const { return m_result && m_result->isAnswer(); }
    QString resultText() const { return m_result ? m_result->answer : QString(); }

    /// "image/png" for a ".png" file (any case), "image/jpeg" for anything else.
    static QString mediaTypeFor(const QString &path);
    /// The part after the last "/" or "\".
    static QString fileNameOf(const QString &path);

    /// Reads a picked picture; a file that cannot be read leaves the choice as it was.
    Q_INVOKABLE void chooseImage(const QUrl &file);
    Q_INVOKABLE void removeImage();
    /// Nothing for a message of only blanks or while a send runs.
    Q_INVOKABLE void send();
    QCoro::Task<void> sendAsync();

signals:
    void supportAiChanged();
    void learnerChanged();
    void messageChanged();
    void emailChanged();
    void imageChanged();
    void sendingChanged();
    void errorChanged();
    void resultChanged();

protected:
    void onLanguageChanged() override { emit imageChanged(); } // the photo button's text

private:
    void setSending(bool sending);
    void setError(const QString &error);
    void setResult(std::optional<SupportResult> result);

    QPointer<SupportAi> m_supportAi;
    QPointer<LearnerState> m_learner;
    QString m_message;
    QString m_email;
    std::optional<QByteArray> m_imageBytes;
    QString m_imageMediaType = QStringLiteral("image/jpeg");
    QString m_imageName;
    bool m_sending = false;
    QString m_error;
    std::optional<SupportResult> m_result;
};
