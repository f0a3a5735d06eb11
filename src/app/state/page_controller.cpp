#include "page_controller.h"

#include <QFile>
#include <QUrl>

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

QString PageController::pageIfPresent(const QString &url)
{
    if (url.isEmpty() || !QFile::exists(QStringLiteral(":") + QUrl(url).path()))
        return {};
    return url;
}
