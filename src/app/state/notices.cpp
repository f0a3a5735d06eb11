#include "notices.h"

#include "orchestra_service.h"
#include "texts.h"

Notices::Notices(const Texts &texts, QObject *parent) : QObject(parent), m_texts(texts) {}

void Notices::showAiError(std::exception_ptr failure)
{
    emit notice(aiErrorText(failure, m_texts.strings()));
}
