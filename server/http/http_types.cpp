/*
 * Looks up query parameters for handlers and builds their answers. The JSON overloads hand over
 * from object to document to bytes, so only the last one sets the body and content type. Headers
 * are added through withHeader, which returns the same object so that calls can be chained.
 */
#include "http_types.h"

QString Request::queryValue(const QString &key) const
{
    // The first match wins: for a=1&a=2 the value of "a" is "1".
    for (const auto &[k, v] : query) {
        if (k == key)
            return v;
    }
    return {};
}

// Tells a parameter sent empty ("a=") from one not sent, which queryValue cannot.
bool Request::hasQuery(const QString &key) const
{
    for (const auto &item : query) {
        if (item.first == key)
            return true;
    }
    return false;
}

Response Response::json(int status, const QJsonDocument &doc)
{
    return json(status, doc.toJson(QJsonDocument::Compact));
}

Response Response::json(int status, const QJsonObject &object)
{
    return json(status, QJsonDocument(object));
}

Response Response::json(int status, const QByteArray &raw)
{
    Response r;
    r.status = status;
    r.body = raw;
    r.withHeader("Content-Type", "application/json; charset=utf-8");
    return r;
}

Response Response::empty(int status)
{
    Response r;
    r.status = status;
    return r;
}

Response Response::html(int status, const QString &page)
{
    Response r;
    r.status = status;
    r.body = page.toUtf8();
    r.withHeader("Content-Type", "text/html; charset=utf-8");
    // The page has no scripts or outside resources; say so to the browser.
    r.withHeader("Content-Security-Policy",
                 "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    r.withHeader("X-Frame-Options", "DENY");
    r.withHeader("Referrer-Policy", "no-referrer");
    return r;
}

Response Response::redirect(const QString &location)
{
    Response r;
    // 303 makes the browser follow with a GET, even after a form was posted.
    r.status = 303;
    r.withHeader("Location", location.toUtf8());
    return r;
}

Response &Response::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(std::make_pair(name, value));
    return *this;
}
