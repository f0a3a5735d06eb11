#pragma once

#include "texts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// For a controller's setter: points `field` at `value` and says so with `changed`; false when
/// it pointed there already.
template<typename Owner, typename T>
bool setPart(Owner *owner, QPointer<T> &field, T *value, void (Owner::*changed)())
{
    if (field == value)
        return false;
    field = value;
    (owner->*changed)();
    return true;
}

/// What every page's controller has: the texts in the learner's language. A controller whose
/// figures hold texts re-announces them in `onLanguageChanged`.
class PageController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(Texts *texts READ texts WRITE setTexts NOTIFY textsChanged)

public:
    using QObject::QObject;

    Texts *texts() const { return m_texts; }
    void setTexts(Texts *texts);

    /// The texts' strings; English while no texts are set.
    AppStrings strings() const { return m_texts ? m_texts->strings() : AppStrings(); }
    QString t(const QString &key, const StringParams &params = {}) const
    {
        return strings().t(key, params);
    }
    QString lang() const { return strings().lang(); }

signals:
    void textsChanged();

protected:
    /// The language changed, or other texts were set.
    virtual void onLanguageChanged() {}

private:
    QPointer<Texts> m_texts;
};
