#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// A list of rows for a view, each a map from role name to value, with the roles fixed when it
/// is made. Rows are added, removed, moved and changed one by one, never by a reset, so a view
/// keeps the delegates (and their state) of every row that stays.
///
/// With a key role, `setRows` follows each row by its key (a key seen twice is told apart by its
/// place among the rows of that key); without one, by its place in the list.
class RowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RowListModel(const QStringList &roles, const QString &keyRole = {},
                          QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    /// The row's values by role name; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const { return m_rows.value(row); }
    /// The first row whose key role holds `key`; -1 for none or without a key role.
    int indexOfKey(const QVariant &key) const;

    /// Makes the list `rows`: removes the rows whose key is gone, moves and inserts the others
    /// into place, and tells a change only for the roles that differ.
    void setRows(const QList<QVariantMap> &rows);
    /// Replaces one row's values, telling only the roles that differ.
    void setRow(int row, const QVariantMap &values);
    void insert(int row, const QVariantMap &values);
    void append(const QVariantMap &values) { insert(count(), values); }
    void removeAt(int row);
    void clear();

signals:
    void countChanged();

private:
    QStringList keysOf(const QList<QVariantMap> &rows) const;

    QHash<int, QByteArray> m_roles;
    QString m_keyRole;
    QList<QVariantMap> m_rows;
};
