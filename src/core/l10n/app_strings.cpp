#include "app_strings.h"

#include "languages.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Table = AppStrings::Tables;

// The tables are compiled in as resources and read once, on first use.
const Table &allTables()
{
    static const Table tables = [] {
        Table t;
        for (const auto &language : kLanguages) {
            QFile file(QStringLiteral(":/l10n/%1.json").arg(language.code));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
            QHash<QString, QString> texts;
            texts.reserve(object.size());
            for (auto it = object.begin(); it != object.end(); ++it)
                texts.insert(it.key(), it.value().toString());
            t.insert(language.code, texts);
        }
        return t;
    }();
    return tables;
}

} // namespace

AppStrings::AppStrings(QString lang) : m_lang(std::move(lang)) {}

const QHash<QString, QString> &AppStrings::table(const QString &lang)
{
    static const QHash<QString, QString> empty;
    const Table &tables = allTables();
    const auto it = tables.constFind(lang);
    return it == tables.constEnd() ? empty : *it;
}

QList<QString> AppStrings::tableLanguages()
{
    QList<QString> codes;
    for (const auto &language : kLanguages) {
        if (allTables().contains(language.code))
            codes.append(language.code);
    }
    return codes;
}

QString AppStrings::t(const QString &key, const StringParams &params) const
{
    return lookup(allTables(), m_lang, key, params);
}

QString AppStrings::lookup(const Tables &tables, const QString &lang, const QString &key,
                           const StringParams &params)
{
    static const QHash<QString, QString> none;
    const auto en = tables.constFind(QStringLiteral("en"));
    const QHash<QString, QString> &english = en == tables.constEnd() ? none : *en;
    const auto own = tables.constFind(lang);
    const QHash<QString, QString> &texts = own == tables.constEnd() ? english : *own;

    QString text;
    if (const auto it = texts.constFind(key); it != texts.constEnd())
        text = *it;
    else if (const auto fallback = english.constFind(key); fallback != english.constEnd())
        text = *fallback;
    else
        text = key;

    for (const auto &[name, value] : params)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}
