#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <utility>

/// What the handlers need of a request, copied out of the HTTP layer.
struct Request
{
    QByteArray method;                        // upper case
    QString path;                             // decoded, without query
    QList<std::pair<QString, QString>> query; // decoded, in order, repeats kept
    QHash<QByteArray, QByteArray> headers;    // names lower case
    QByteArray body;
    QHostAddress remote;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QString queryValue(const QString &key) const;
    bool hasQuery(const QString &key) const;
};

struct Response
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static Response json(int status, const QJsonDocument &doc);
    static Response json(int status, const QJsonObject &object);
    static Response json(int status, const QByteArray &raw);
    static Response empty(int status);
    static Response html(int status, const QString &page);
    static Response redirect(const QString &location);

    Response &withHeader(const QByteArray &name, const QByteArray &value);
};
