#pragma once

#include "models/project.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

/// The planned areas of a course setup, each with whether the learner ticked it. Ticking changes
/// only that row, so the tiles keep their state and focus.
class SetupAreaModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        TitleRole = Qt::UserRole + 1,
        DescriptionRole,
        OwnCourseRole,
        OwnCourseReasonRole,
        SelectedRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_areas.size()); }
    /// Replaces the areas, every one ticked.
    void setAreas(const QList<PendingArea> &areas);
    void toggle(int row);
    void setAllSelected(bool selected);
    int selectedCount() const;
    /// The ticked areas, in plan order.
    QList<PendingArea> selectedAreas() const;
    const PendingArea &area(int row) const { return m_areas.at(row).area; }

signals:
    void countChanged();
    void selectionChanged();

private:
    struct Row
    {
        PendingArea area;
        bool selected = true;
    };
    QList<Row> m_areas;
};
