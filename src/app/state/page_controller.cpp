/*
 * Moves the language connection from the old texts to the new ones; `onLanguageChanged` runs after
 * each actual swap, even to null.
 */
#include "page_controller.h"

void PageController::setTexts(Texts *texts)
{
    if (m_texts == texts)
        return;
    if (m_texts)
        disconnect(m_texts, nullptr, this, nullptr);
    m_texts = texts;
    if (texts)
        connect(texts, &Texts::languageChanged, this, &PageController::onLanguageChanged);
    emit textsChanged();
    onLanguageChanged();
}
