#pragma once

#include "auth/auth_api.h"
#include "http/http_types.h"
#include "query.h"
#include "store/tables.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

class Database;

/// The REST layer under /rest/v1 over the three tables, with row ownership taken from the
/// caller's token, and the remote procedure touch_device.
class RestApi
{
public:
    explicit RestApi(Database &db);

    /// `path` is the part after /rest/v1.
    Response handle(const Request &request, const QString &path, const Identity &identity);

private:
    Response read(const Request &r, const TableDef &t, const ParsedQuery &q, const Identity &id);
    Response insert(const Request &r, const TableDef &t, const ParsedQuery &q, const Identity &id);
    Response update(const Request &r, const TableDef &t, const ParsedQuery &q, const Identity &id);
    Response remove(const Request &r, const TableDef &t, const ParsedQuery &q, const Identity &id);
    Response rpc(const Request &r, const QString &name, const Identity &id);

    /// Rows of a finished statement as JSON, limited to `select` (all columns when empty).
    QJsonArray rows(QSqlQuery &query, const TableDef &t, const QStringList &select) const;
    /// Answers the rows, honouring Accept (single object) and Content-Range.
    Response answerRows(const Request &r, int status, const QJsonArray &rows,
                        const QString &range) const;

    const TableDef *table(const QString &name) const;

    Database &m_db;
    QList<TableDef> m_tables;
};

Response restError(const RestError &e);
