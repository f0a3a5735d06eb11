/*
 * Serves one shared set of interface strings to C++ and to QML. The application registers its
 * object with `setInstance` before an engine asks `create` for the singleton. Views then call the
 * two function properties, which lead back to `lookup` and `lookupWith`.
 */
#include "texts.h"

#include <QJSEngine>
#include <QLocale>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {
Texts *g_instance = nullptr;
} // namespace

Texts::Texts(QObject *parent) : QObject(parent) {}

Texts::~Texts()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void Texts::setInstance(Texts *texts)
{
    g_instance = texts;
}

Texts *Texts::instance()
{
    return g_instance;
}

Texts *Texts::create(QQmlEngine *engine, QJSEngine *)
{
    // An engine without the application's state (a view on its own) speaks English.
    if (!g_instance)
        return new Texts(engine);
    // Without this the engine would own the singleton and delete it, although it belongs to the
    // application.
    QQmlEngine::setObjectOwnership(g_instance, QQmlEngine::CppOwnership);
    return g_instance;
}

bool Texts::rightToLeft() const
{
    return QLocale(lang()).textDirection() == Qt::RightToLeft;
}

void Texts::setLanguage(const QString &lang)
{
    if (lang == m_strings.lang())
        return;
    m_strings = AppStrings(lang);
    emit languageChanged();
}

QString Texts::lookupWith(const QString &key, const QVariantMap &params) const
{
    StringParams list;
    for (auto it = params.begin(); it != params.end(); ++it)
        list.append({it.key(), it.value().toString()});
    return m_strings.t(key, list);
}

QJSValue Texts::tFunction() const
{
    QJSEngine *engine = qjsEngine(this);
    if (!engine)
        return {};
    // JavaScript values belong to one engine, so both functions are rebuilt when another engine
    // asks. The outer function is called once to bind `s` to this object.
    if (m_lookupEngine != engine) {
        m_lookupEngine = engine;
        const QJSValue self = engine->newQObject(const_cast<Texts *>(this));
        m_tFunction = engine
                          ->evaluate(u"(function (s) { return function (key) { "
                                     u"return s.lookup(key) } })"_s)
                          .call({self});
        m_trFunction = engine
                           ->evaluate(u"(function (s) { return function (key, params) { "
                                      u"return s.lookupWith(key, params || {}) } })"_s)
                           .call({self});
    }
    return m_tFunction;
}

QJSValue Texts::trFunction() const
{
    // Called for its side effect: it builds both functions if needed.
    tFunction();
    return m_trFunction;
}
