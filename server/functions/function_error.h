#pragma once

#include "http/http_types.h"

#include <QJsonObject>
#include <QString>

/// A refusal or failure of a server function. The app shows "answer" first, so it is always a
/// German sentence a learner understands; "error" is a short code for programs and logs.
struct FunctionError
{
    int status = 500;
    QString code;
    QString answer;
    QJsonObject extra; // further fields of the reply, e.g. which limit was hit

    Response response() const;
};

namespace FunctionErrors {

FunctionError badRequest(const QString &answer);
FunctionError payloadTooLarge();
FunctionError noProvider();
FunctionError perMinuteLimit();
FunctionError dailyTokenLimit();
FunctionError speechUnavailable();
FunctionError speechFailed();

} // namespace FunctionErrors
