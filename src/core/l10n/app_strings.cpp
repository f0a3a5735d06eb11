#include "app_strings.h"

#include "languages.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Table = AppStrings::Tables;

// The tables are compiled in as resources; each is read once, when first asked for, so a start
// in one language does not parse all twenty.
QHash<QString, QString> readTable(const QString &code)
{
    QFile file(QStringLiteral(":/l10n/%1.json").arg(code));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    QHash<QString, QString> texts;
    texts.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

Table &loadedTables()
{
    static Table tables;
    return tables;
}

// The table of a known language code, read on first use (empty for unknown codes).
const QHash<QString, QString> *tableOf(const QString &code)
{
    Table &tables = loadedTables();
    if (const auto it = tables.constFind(code); it != tables.constEnd())
        return &*it;
    for (const auto &language : kLanguages) {
        if (language.code == code) {
            const auto it = tables.insert(code, readTable(code));
            return it->isEmpty() ? nullptr : &*it;
        }
    }
    return nullptr;
}

} // namespace

AppStrings::AppStrings(QString lang) : m_lang(std::move(lang)) {}

const QHash<QString, QString> &AppStrings::table(const QString &lang)
{
    static const QHash<QString, QString> empty;
    const auto *table = tableOf(lang);
    return table ? *table : empty;
}

QList<QString> AppStrings::tableLanguages()
{
    QList<QString> codes;
    for (const auto &language : kLanguages) {
        if (tableOf(language.code))
            codes.append(language.code);
    }
    return codes;
}

QString AppStrings::t(const QString &key, const StringParams &params) const
{
    // Only the two tables a lookup can reach are read.
    return resolve(tableOf(m_lang), tableOf(QStringLiteral("en")), key, params);
}

QString AppStrings::lookup(const Tables &tables, const QString &lang, const QString &key,
                           const StringParams &params)
{
    const auto own = tables.constFind(lang);
    const auto en = tables.constFind(QStringLiteral("en"));
    return resolve(own == tables.constEnd() ? nullptr : &*own,
                   en == tables.constEnd() ? nullptr : &*en, key, params);
}

QString AppStrings::resolve(const QHash<QString, QString> *own,
                            const QHash<QString, QString> *english, const QString &key,
                            const StringParams &params)
{
    // A language without a table reads English; a key missing there too reads as itself.
    const QHash<QString, QString> *texts = own ? own : english;
    QString text = key;
    if (texts && texts->contains(key))
        text = texts->value(key);
    else if (english && english->contains(key))
        text = english->value(key);
    for (const auto &[name, value] : params)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}
