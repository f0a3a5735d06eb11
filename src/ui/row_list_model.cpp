/*
 * Keeps rows as variant maps and turns edits into row signals narrow enough for a view to follow.
 * setRows compares the old and new lists through the strings keysOf makes, takes out what is gone,
 * then builds the wanted order from the front and leaves the values of each kept row to setRow.
 * The removals have to come first, because the walk relies on every remaining key being wanted.
 * Rows enter, leave or move only between a begin and its end call, and countChanged follows once
 * the list is consistent again.
 */
#include "row_list_model.h"

#include <QHash>
#include <QSet>
#include <algorithm>

RowListModel::RowListModel(const QStringList &roles, const QString &keyRole, QObject *parent)
    : QAbstractListModel(parent), m_keyRole(keyRole)
{
    // Role numbers follow the order of the names: two roles get Qt::UserRole and Qt::UserRole + 1.
    for (qsizetype i = 0; i < roles.size(); ++i)
        m_roles.insert(Qt::UserRole + int(i), roles.at(i).toUtf8());
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto name = m_roles.constFind(role);
    if (name == m_roles.constEnd())
        return {};
    return m_rows.at(index.row()).value(QString::fromUtf8(*name));
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    return m_roles;
}

int RowListModel::indexOfKey(const QVariant &key) const
{
    if (m_keyRole.isEmpty())
        return -1;
    // Compares the variants themselves, not the text keysOf makes of them, and stops at the first
    // match.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).value(m_keyRole) == key)
            return int(i);
    }
    return -1;
}

QStringList RowListModel::keysOf(const QList<QVariantMap> &rows) const
{
    QStringList keys;
    keys.reserve(rows.size());
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // With the position as key, going from 3 rows to 5 keeps "0" to "2" and inserts two at the
        // end; nothing ever moves.
        if (m_keyRole.isEmpty()) {
            keys.append(QString::number(i));
            continue;
        }
        const QString key = rows.at(i).value(m_keyRole).toString();
        // The n-th row of a key stays the n-th, so every row has a key of its own.
        keys.append(key + QLatin1Char('\x1f') + QString::number(seen[key]++));
    }
    return keys;
}

void RowListModel::setRows(const QList<QVariantMap> &rows)
{
    const qsizetype before = m_rows.size();
    const QStringList wanted = keysOf(rows);
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());
    QStringList keys = keysOf(m_rows);

    // Gone rows first, from the end, a run of neighbours at a time.
    for (qsizetype last = keys.size() - 1; last >= 0; --last) {
        if (wantedSet.contains(keys.at(last)))
            continue;
        // With a, b, c, d stored and a, d wanted, the run found from c reaches back to b, so rows
        // 1 to 2 go in one step.
        qsizetype first = last;
        while (first > 0 && !wantedSet.contains(keys.at(first - 1)))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        keys.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }

    // Every row left is wanted: walk the wanted list, moving or inserting each into place.
    const QSet<QString> kept(keys.cbegin(), keys.cend());
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // Rows before i already match the wanted list, so a run of new keys can go in at i as one
        // insertion.
        if (!kept.contains(wanted.at(i))) {
            qsizetype end = i + 1;
            while (end < wanted.size() && !kept.contains(wanted.at(end)))
                ++end;
            beginInsertRows({}, int(i), int(end - 1));
            for (qsizetype j = i; j < end; ++j) {
                m_rows.insert(j, rows.at(j));
                keys.insert(j, wanted.at(j));
            }
            endInsertRows();
            // The loop's own increment then lands on end; the inserted rows already carry their
            // new values.
            i = end - 1;
            continue;
        }
        if (keys.at(i) != wanted.at(i)) {
            // The key must lie further down, since everything before i is settled and keys are
            // unique. Turning a, b, c into c, a, b moves row 2 to 0 and finds the other two in
            // place.
            const qsizetype from = keys.indexOf(wanted.at(i), i + 1);
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_rows.move(from, i);
            keys.move(from, i);
            endMoveRows();
        }
        setRow(int(i), rows.at(i));
    }
    if (m_rows.size() != before)
        emit countChanged();
}

void RowListModel::setRow(int row, const QVariantMap &values)
{
    if (row < 0 || row >= count())
        return;
    QVariantMap &current = m_rows[row];
    if (current == values)
        return;
    QList<int> changed;
    // A name missing from one map reads as an invalid variant, so gaining or losing a value counts
    // as a change.
    for (auto role = m_roles.cbegin(); role != m_roles.cend(); ++role) {
        const QString name = QString::fromUtf8(role.value());
        if (current.value(name) != values.value(name))
            changed.append(role.key());
    }
    current = values;
    if (changed.isEmpty()) // only values outside the roles differ
        return;
    // The hash yields its roles in no fixed order.
    std::sort(changed.begin(), changed.end());
    emit dataChanged(index(row), index(row), changed);
}

void RowListModel::insert(int row, const QVariantMap &values)
{
    // A row outside the list lands at the nearer end: with 3 rows, -1 becomes 0 and 9 becomes 3.
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    m_rows.insert(row, values);
    endInsertRows();
    emit countChanged();
}

void RowListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit countChanged();
}

void RowListModel::clear()
{
    // An empty list would announce the range 0 to -1, which is no valid removal.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows({}, 0, count() - 1);
    m_rows.clear();
    endRemoveRows();
    emit countChanged();
}
