#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <exception>

class Texts;

/// Short notices for the window's snack bar, from whichever page or service has one.
class Notices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application state")

public:
    explicit Notices(const Texts &texts, QObject *parent = nullptr);

    Q_INVOKABLE void show(const QString &message) { emit notice(message); }
    /// A failed AI call as a notice: the message of a sign-in or set-up failure, else the
    /// generic error text.
    void showAiError(std::exception_ptr failure);

signals:
    void notice(const QString &message);

private:
    const Texts &m_texts;
};
