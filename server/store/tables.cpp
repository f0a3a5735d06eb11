/*
 * Builds the descriptions of the served tables from one fixed list, cut down to the columns the
 * store reports, and answers questions about them. The cut happens once, in servedTables; the
 * lookups then see only what was kept, so a column the database lacks is as unknown to them as a
 * misspelt one.
 */
#include "tables.h"

#include "row_store.h"

#include <QSet>

// The pointer leads into this table's own list, so it holds only while the TableDef lives and its
// columns stay unchanged. An unknown name gives null.
const Column *TableDef::column(const QString &wanted) const
{
    for (const Column &c : columns) {
        if (c.name == wanted)
            return &c;
    }
    return nullptr;
}

QStringList TableDef::columnNames() const
{
    QStringList out;
    for (const Column &c : columns)
        out.append(c.name);
    return out;
}

bool TableDef::isConflictTarget(const QStringList &wanted) const
{
    if (wanted == QStringList{primaryKey})
        return true;
    // Compared as sets, so order does not matter: for user_devices, install_id with user_id
    // matches the pair declared as user_id, install_id, but install_id alone does not.
    const QSet<QString> wantedSet(wanted.begin(), wanted.end());
    for (const QStringList &unique : uniqueColumns) {
        if (QSet<QString>(unique.begin(), unique.end()) == wantedSet)
            return true;
    }
    return false;
}

QList<TableDef> servedTables(const RowStore &store)
{
    using T = ColumnType;
    const QList<TableDef> all = {
        {QStringLiteral("profiles"),
         {{QStringLiteral("id"), T::Text},
          {QStringLiteral("email"), T::Text},
          {QStringLiteral("name"), T::Text},
          {QStringLiteral("language"), T::Text},
          {QStringLiteral("learning_style"), T::Text},
          {QStringLiteral("onboarding_complete"), T::Boolean},
          {QStringLiteral("streak"), T::Integer},
          {QStringLiteral("last_active_day"), T::Text},
          {QStringLiteral("progress"), T::Json},
          {QStringLiteral("recent_topics"), T::Json},
          {QStringLiteral("xp"), T::Integer},
          {QStringLiteral("daily_goal"), T::Integer},
          {QStringLiteral("longest_streak"), T::Integer},
          {QStringLiteral("last_learn_day"), T::Text},
          {QStringLiteral("streak_freezes"), T::Integer}},
         QStringLiteral("id"),
         QStringLiteral("id")},
        {QStringLiteral("user_items"),
         {{QStringLiteral("id"), T::Text, true},
          {QStringLiteral("user_id"), T::Text},
          {QStringLiteral("collection"), T::Text},
          {QStringLiteral("data"), T::Json},
          {QStringLiteral("created_at"), T::Timestamp, true}},
         QStringLiteral("user_id"),
         QStringLiteral("id")},
        {QStringLiteral("user_devices"),
         {{QStringLiteral("id"), T::Text, true},
          {QStringLiteral("user_id"), T::Text},
          {QStringLiteral("install_id"), T::Text},
          {QStringLiteral("label"), T::Text},
          {QStringLiteral("platform"), T::Text},
          {QStringLiteral("app_version"), T::Text},
          {QStringLiteral("last_seen"), T::Timestamp},
          {QStringLiteral("revoked_at"), T::Timestamp},
          {QStringLiteral("created_at"), T::Timestamp, true}},
         QStringLiteral("user_id"),
         QStringLiteral("id"),
         // One row per installation, which touch_device and upserts rely on.
         {QStringList{QStringLiteral("user_id"), QStringLiteral("install_id")}}},
    };
    QList<TableDef> out;
    // Taken by value because the list is const and the copy's columns are replaced below.
    for (TableDef table : all) {
        const QStringList present = store.columnsOf(table.name);
        QList<Column> kept;
        for (const Column &c : table.columns) {
            // Kept columns stay in declared order. A table for which the store reports no columns
            // is still returned, with an empty column list.
            if (present.contains(c.name))
                kept.append(c);
        }
        table.columns = kept;
        out.append(table);
    }
    return out;
}
