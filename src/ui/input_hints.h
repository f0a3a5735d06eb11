#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The input-method hints of the app's kinds of fields, for `inputMethodHints`. Spelling them out
/// in QML as an expression of Qt.Imh… values costs the first page a lookup in the whole Qt
/// namespace (several milliseconds); these are resolved in this small namespace instead.
namespace InputHints {
Q_NAMESPACE
QML_ELEMENT

enum Kind
{
    Email = Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText,
    Password = Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText
};
Q_ENUM_NS(Kind)

} // namespace InputHints
