#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// A list of rows for a view, each a map from role name to value, with the roles fixed when it
/// is made. Rows are added and removed one by one, so a view keeps its other delegates.
class RowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RowListModel(const QStringList &roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    /// The row's values by role name; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const { return m_rows.value(row); }

    /// Replaces every row.
    void setRows(QList<QVariantMap> rows);
    void append(const QVariantMap &row);
    void removeAt(int row);
    void clear() { setRows({}); }

signals:
    void countChanged();

private:
    QHash<int, QByteArray> m_roles;
    QList<QVariantMap> m_rows;
};
