/*
 * Holds the fixed list of interface languages and finds an entry by its code. The same list
 * decides which codes AppStrings will look for a text table under, so a new language needs an
 * entry here as well as its table.
 */
#include "languages.h"

// German must stay first, because languageByCode returns the first entry for an unknown code. The
// list is filled during static initialization, so initializers of globals in other source files
// must not rely on it.
const QList<AppLanguage> kLanguages = {
    {QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("Deutsch"),
     QStringLiteral("🇩🇪")},
    {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English"),
     QStringLiteral("🇬🇧")},
    {QStringLiteral("es"), QStringLiteral("Spanish"), QStringLiteral("Español"),
     QStringLiteral("🇪🇸")},
    {QStringLiteral("fr"), QStringLiteral("French"), QStringLiteral("Français"),
     QStringLiteral("🇫🇷")},
    {QStringLiteral("it"), QStringLiteral("Italian"), QStringLiteral("Italiano"),
     QStringLiteral("🇮🇹")},
    {QStringLiteral("pt"), QStringLiteral("Portuguese"), QStringLiteral("Português"),
     QStringLiteral("🇵🇹")},
    {QStringLiteral("nl"), QStringLiteral("Dutch"), QStringLiteral("Nederlands"),
     QStringLiteral("🇳🇱")},
    {QStringLiteral("pl"), QStringLiteral("Polish"), QStringLiteral("Polski"),
     QStringLiteral("🇵🇱")},
    {QStringLiteral("tr"), QStringLiteral("Turkish"), QStringLiteral("Türkçe"),
     QStringLiteral("🇹🇷")},
    {QStringLiteral("ru"), QStringLiteral("Russian"), QStringLiteral("Русский"),
     QStringLiteral("🇷🇺")},
    {QStringLiteral("uk"), QStringLiteral("Ukrainian"), QStringLiteral("Українська"),
     QStringLiteral("🇺🇦")},
    {QStringLiteral("ar"), QStringLiteral("Arabic"), QStringLiteral("العربية"),
     QStringLiteral("🇸🇦")},
    {QStringLiteral("hi"), QStringLiteral("Hindi"), QStringLiteral("हिन्दी"), QStringLiteral("🇮🇳")},
    {QStringLiteral("zh"), QStringLiteral("Chinese"), QStringLiteral("中文"), QStringLiteral("🇨🇳")},
    {QStringLiteral("ja"), QStringLiteral("Japanese"), QStringLiteral("日本語"),
     QStringLiteral("🇯🇵")},
    {QStringLiteral("ko"), QStringLiteral("Korean"), QStringLiteral("한국어"),
     QStringLiteral("🇰🇷")},
    {QStringLiteral("id"), QStringLiteral("Indonesian"), QStringLiteral("Bahasa Indonesia"),
     QStringLiteral("🇮🇩")},
    {QStringLiteral("sw"), QStringLiteral("Swahili"), QStringLiteral("Kiswahili"),
     QStringLiteral("🇰🇪")},
    {QStringLiteral("sv"), QStringLiteral("Swedish"), QStringLiteral("Svenska"),
     QStringLiteral("🇸🇪")},
    {QStringLiteral("el"), QStringLiteral("Greek"), QStringLiteral("Ελληνικά"),
     QStringLiteral("🇬🇷")},
};

// The comparison is exact: "DE" or "de-AT" finds no match and yields German. Interface texts
// behave differently, since AppStrings falls back to English. The returned reference points into
// the constant list, so it stays valid while the program runs.
const AppLanguage &languageByCode(const QString &code)
{
    for (const auto &language : kLanguages) {
        if (language.code == code)
            return language;
    }
    return kLanguages.first();
}
