#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <utility>

/// Text that could not be stored exactly as sent is refused at the door: the store keeps UTF-8,
/// and QJsonDocument turns lone surrogates and noncharacters into U+FFFD on its own.
namespace TextCheck {

/// Why a JSON body cannot be kept unchanged (malformed UTF-8, NUL, a lone surrogate or a
/// noncharacter, written plainly or as a \u escape, in a key or a value); empty when it can.
QString jsonProblem(const QByteArray &body);
/// The same for one decoded text, such as a query parameter.
QString textProblem(QStringView text);
/// The first problem among the names and values of a decoded query.
QString queryProblem(const QList<std::pair<QString, QString>> &query);

} // namespace TextCheck
