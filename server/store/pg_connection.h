#pragma once

#include "sql_connection.h"

#include <QByteArray>
#include <QHash>
#include <QString>

struct pg_conn;

/// One libpq connection to PostgreSQL. Statements are prepared once per connection under a
/// name of their own; errors keep their SQLSTATE and the constraint they name. A connection
/// lost between statements is opened again before the next one.
class PgConnection : public SqlConnection
{
public:
    enum class Failure
    {
        None,
        Unreachable, // no server answers yet: worth trying again
        Refused      // the server answered and refused (password, user, database)
    };

    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    /// `url` is a postgresql:// address; `password`, when not empty, takes the place of one in
    /// it. The error text never holds the password.
    Failure open(const QString &url, const QString &password, QString *error);
    void close();

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    SqlResult exec(const QString &sql, const QVariantList &binds = {}) override;
    QStringList columnsOf(const QString &table) override;

    /// `text` with every occurrence of the password replaced.
    QString withoutPassword(QString text) const;

private:
    bool begin() override;
    bool commit() override;
    bool rollback() override;
    SqlResult run(const QString &sql, const QVariantList &binds);
    SqlResult simple(const char *command);
    bool reconnect();

    pg_conn *m_conn = nullptr;
    QByteArray m_url;
    QByteArray m_password;
    QHash<QString, QByteArray> m_statements; // text -> prepared name
    int m_nextStatement = 0;
    bool m_inTransaction = false;
};
