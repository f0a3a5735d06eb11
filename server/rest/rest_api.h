#pragma once

#include "auth/auth_api.h"
#include "http/http_types.h"
#include "query.h"
#include "store/row_store.h"

#include <QJsonArray>
#include <QJsonObject>

/// The REST layer under /rest/v1 over the three tables, with row ownership taken from the
/// caller's token, and the remote procedure touch_device.
class RestApi
{
public:
    explicit RestApi(RowStore &store);

    /// `path` is the part after /rest/v1.
    Response handle(const Request &request, const QString &path, const Identity &identity);

private:
    Response read(const Request &r, const TableDef &t, const ParsedQuery &q, const Identity &id);
    Response insert(const Request &r, const TableDef &t, const ParsedQuery &q, const Identity &id);
    Response update(const Request &r, const TableDef &t, const ParsedQuery &q, const Identity &id);
    Response remove(const Request &r, const TableDef &t, const ParsedQuery &q, const Identity &id);
    Response rpc(const Request &r, const QString &name, const Identity &id);

    const TableDef *table(const QString &name) const;

    RowStore &m_store;
    QList<TableDef> m_tables;
};
