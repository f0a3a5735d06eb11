#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

/// One interface language. Two entries are the same language when their codes are equal.
struct AppLanguage
{
    QString code; // ISO 639-1
    QString englishName;
    QString nativeName;
    QString flag;

    bool operator==(const AppLanguage &other) const { return code == other.code; }
};

inline size_t qHash(const AppLanguage &language, size_t seed = 0)
{
    return qHash(language.code, seed);
}

/// The 20 interface languages in the order pickers show them.
extern const QList<AppLanguage> kLanguages;

/// The entry for a code; German when the code is unknown (used to name the learner's language
/// to the AI, where German is the product's base language).
const AppLanguage &languageByCode(const QString &code);
