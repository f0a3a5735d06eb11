#include "row_list_model.h"

RowListModel::RowListModel(const QStringList &roles, QObject *parent) : QAbstractListModel(parent)
{
    for (qsizetype i = 0; i < roles.size(); ++i)
        m_roles.insert(Qt::UserRole + int(i), roles.at(i).toUtf8());
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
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

void RowListModel::setRows(QList<QVariantMap> rows)
{
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void RowListModel::append(const QVariantMap &row)
{
    beginInsertRows({}, count(), count());
    m_rows.append(row);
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
