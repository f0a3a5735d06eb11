#pragma once

#include "l10n/app_strings.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

/// The interface texts in the learner's language. Views look texts up with `Texts.t(key)` and
/// `Texts.tr(key, params)`; only a change of language re-evaluates those bindings.
class Texts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString lang READ lang NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    // Functions offered as properties: a binding that calls one depends on the property, so it
    // is re-evaluated when the language changes, which a plain invokable would not be.
    Q_PROPERTY(QJSValue t READ tFunction NOTIFY languageChanged)
    Q_PROPERTY(QJSValue tr READ trFunction NOTIFY languageChanged)

public:
    // No default: QML would make its own instance instead of asking `create`.
    explicit Texts(QObject *parent);
    ~Texts() override;

    /// The instance QML gets (the application state's, or a test's).
    static void setInstance(Texts *texts);
    static Texts *instance();
    static Texts *create(QQmlEngine *, QJSEngine *);

    const QString &lang() const { return m_strings.lang(); }
    bool rightToLeft() const;
    /// Switches the language; nothing happens (no signal) when it is the current one.
    void setLanguage(const QString &lang);

    const AppStrings &strings() const { return m_strings; }
    QString t(const QString &key) const { return m_strings.t(key); }
    QString tr(const QString &key, const StringParams &params) const
    {
        return m_strings.t(key, params);
    }
    Q_INVOKABLE QString lookup(const QString &key) const { return t(key); }
    Q_INVOKABLE QString lookupWith(const QString &key, const QVariantMap &params) const;

    QJSValue tFunction() const;
    QJSValue trFunction() const;

signals:
    void languageChanged();

private:
    AppStrings m_strings;
    // The lookup functions, made in the engine that asks for them.
    mutable QPointer<QJSEngine> m_lookupEngine;
    mutable QJSValue m_tFunction;
    mutable QJSValue m_trFunction;
};
