/*
 * Swaps the whole text table when the language really changes, then signals.
 */
#include "page_strings.h"

PageStrings::PageStrings(QObject *parent) : QObject(parent) {}

void PageStrings::setLang(const QString &lang)
{
    if (m_strings.lang() == lang)
        return;
    m_strings = AppStrings(lang);
    emit langChanged();
}
