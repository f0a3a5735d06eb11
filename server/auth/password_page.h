#pragma once

#include "http/http_types.h"

#include <QString>

/// The backend's own page for choosing a new password after a recovery link: the form for
/// `token`, with `message` as an error above its button, or only `message` when `done` or
/// without a token. The markup lives in password_page.html and password_form.html.
Response passwordPage(bool german, const QString &token, const QString &message, bool done);
