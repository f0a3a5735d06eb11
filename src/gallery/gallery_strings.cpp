/*
 * Serves texts in one switchable language to QML, starting from an environment variable or German.
 */
#include "gallery_strings.h"

#include <QLocale>

GalleryStrings::GalleryStrings(QObject *parent)
    : QObject(parent), m_strings(qEnvironmentVariable("MORVIK_GALLERY_LANG", QStringLiteral("de")))
{}

void GalleryStrings::setLang(const QString &lang)
{
    if (lang == m_strings.lang())
        return;
    // The strings are replaced before the signal, so bindings that read again get the new
    // language.
    m_strings = AppStrings(lang);
    emit langChanged();
}

bool GalleryStrings::rightToLeft() const
{
    return QLocale(m_strings.lang()).textDirection() == Qt::RightToLeft;
}

QString GalleryStrings::t(const QString &key, const QVariantMap &params) const
{
    StringParams list;
    // Each value is turned into text, so QML may pass numbers as well.
    for (auto it = params.begin(); it != params.end(); ++it)
        list.append({it.key(), it.value().toString()});
    return m_strings.t(key, list);
}
