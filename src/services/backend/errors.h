#pragma once

#include <QString>
#include <stdexcept>

/// A failure of the authentication service, with the service's own message.
class AuthError : public std::runtime_error
{
public:
    AuthError(const QString &message, int status = 0, const QString &code = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_status(status),
          m_code(code)
    {}

    const QString &message() const { return m_message; }
    int status() const { return m_status; }
    const QString &code() const { return m_code; }

private:
    QString m_message;
    int m_status;
    QString m_code;
};

/// A failed request to the REST layer, a procedure or a function; status 0 when no answer came.
class BackendError : public std::runtime_error
{
public:
    BackendError(int status, const QString &code, const QString &message,
                 const QString &details = {})
        : std::runtime_error(message.toStdString()), m_status(status), m_code(code),
          m_message(message), m_details(details)
    {}

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QString &details() const { return m_details; }

    /// The backend refused a write because a named column does not exist (the text the
    /// protocol uses names a "column" or the "schema cache").
    bool namesMissingColumn() const
    {
        const QString text = m_message.toLower();
        return text.contains(QLatin1String("column")) ||
               text.contains(QLatin1String("schema cache"));
    }

private:
    int m_status;
    QString m_code;
    QString m_message;
    QString m_details;
};
