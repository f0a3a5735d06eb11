/*
 * Words a failed AI call in the current language and emits it as a notice.
 */
#include "notices.h"

#include "failure_text.h"
#include "texts.h"

Notices::Notices(const Texts &texts, QObject *parent) : QObject(parent), m_texts(texts) {}

void Notices::showAiError(std::exception_ptr failure)
{
    emit notice(FailureText::ofAiCall(failure, m_texts.strings()));
}
