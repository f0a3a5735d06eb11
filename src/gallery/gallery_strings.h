#pragma once

#include "l10n/app_strings.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// Texts for the gallery in a chosen language, so that layouts can be checked in German,
/// English and Arabic.
class GalleryStrings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString lang READ lang WRITE setLang NOTIFY langChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY langChanged)

public:
    explicit GalleryStrings(QObject *parent = nullptr);

    QString lang() const { return m_strings.lang(); }
    void setLang(const QString &lang);
    bool rightToLeft() const;

    Q_INVOKABLE QString t(const QString &key) const { return m_strings.t(key); }
    Q_INVOKABLE QString t(const QString &key, const QVariantMap &params) const;

signals:
    void langChanged();

private:
    AppStrings m_strings;
};
