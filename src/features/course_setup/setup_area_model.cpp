/*
 * Keeps the planned areas and their tick marks as one flat list for the view. Replacing the areas
 * resets the model, while ticking reports only SelectedRole of the touched row. The number and
 * list of ticked areas are worked out from the rows on each call, so selectionChanged is the cue
 * to read them again.
 */
#include "setup_area_model.h"

int SetupAreaModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : int(m_areas.size());
}

QVariant SetupAreaModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_areas.size())
        return {};
    const Row &row = m_areas.at(index.row());
    switch (role) {
    case TitleRole:
        return row.area.title;
    case DescriptionRole:
        return row.area.description;
    case OwnCourseRole:
        return row.area.ownCourse;
    case OwnCourseReasonRole:
        return row.area.ownCourseReason;
    case SelectedRole:
        return row.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> SetupAreaModel::roleNames() const
{
    return {{TitleRole, "title"},
            {DescriptionRole, "description"},
            {OwnCourseRole, "ownCourse"},
            {OwnCourseReasonRole, "ownCourseReason"},
            {SelectedRole, "selected"}};
}

void SetupAreaModel::setAreas(const QList<PendingArea> &areas)
{
    // Taken before the reset, so that swapping 5 areas for 5 others emits selectionChanged but not
    // countChanged.
    const int before = count();
    beginResetModel();
    m_areas.clear();
    for (const PendingArea &area : areas)
        m_areas.append({area, true});
    endResetModel();
    if (before != count())
        emit countChanged();
    emit selectionChanged();
}

void SetupAreaModel::toggle(int row)
{
    if (row < 0 || row >= m_areas.size())
        return;
    m_areas[row].selected = !m_areas[row].selected;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {SelectedRole});
    emit selectionChanged();
}

void SetupAreaModel::setAllSelected(bool selected)
{
    bool changed = false;
    for (qsizetype i = 0; i < m_areas.size(); ++i) {
        // Rows already in the wanted state stay silent: with 2 of 5 ticked, ticking all sends
        // three dataChanged and a single selectionChanged.
        if (m_areas[i].selected == selected)
            continue;
        m_areas[i].selected = selected;
        changed = true;
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at, {SelectedRole});
    }
    if (changed)
        emit selectionChanged();
}

int SetupAreaModel::selectedCount() const
{
    int n = 0;
    for (const Row &row : m_areas)
        n += row.selected ? 1 : 0;
    return n;
}

QList<PendingArea> SetupAreaModel::selectedAreas() const
{
    QList<PendingArea> out;
    for (const Row &row : m_areas) {
        if (row.selected)
            out.append(row.area);
    }
    return out;
}
