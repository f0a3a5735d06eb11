#pragma once

#include "l10n/app_strings.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The texts of one language for a page that speaks a language other than the learner's (the
/// onboarding speaks the one being chosen). Views reach it through a property whose change
/// signal fires with the language, so their lookups follow a new choice at once.
class PageStrings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Offered by page controllers")

    Q_PROPERTY(QString lang READ lang NOTIFY langChanged)

public:
    explicit PageStrings(QObject *parent = nullptr);

    QString lang() const { return m_strings.lang(); }
    void setLang(const QString &lang);

    Q_INVOKABLE QString t(const QString &key) const { return m_strings.t(key); }

signals:
    void langChanged();

private:
    AppStrings m_strings;
};
