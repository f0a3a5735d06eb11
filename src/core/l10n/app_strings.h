#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

/// Placeholder values for a lookup, replaced in this order.
using StringParams = QList<std::pair<QString, QString>>;

/// Texts of the interface in one language. Lookups fall back to English, then to the key itself,
/// so a missing translation never shows an empty text.
class AppStrings
{
public:
    explicit AppStrings(QString lang = QStringLiteral("en"));

    const QString &lang() const { return m_lang; }

    QString t(const QString &key, const StringParams &params = {}) const;

    using Tables = QHash<QString, QHash<QString, QString>>;

    /// The lookup rule over given tables: the language's table (English when the language has
    /// none), then English, then the key; placeholders replaced in parameter order.
    static QString lookup(const Tables &tables, const QString &lang, const QString &key,
                          const StringParams &params = {});

    /// The table of one language code (empty when the code has no table).
    static const QHash<QString, QString> &table(const QString &lang);
    /// Codes that have a table.
    static QList<QString> tableLanguages();

private:
    static QString resolve(const QHash<QString, QString> *own,
                           const QHash<QString, QString> *english, const QString &key,
                           const StringParams &params);

    QString m_lang;
};
