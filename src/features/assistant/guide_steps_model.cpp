/*
 * Serves guide steps to a list view and derives each step's state from the done flags. Only the
 * flags are stored: the active step is searched for on each read, so a toggle needs no bookkeeping
 * beyond announcing the change. The static functions work on their arguments alone and hold the
 * rules the members use.
 */
#include "guide_steps_model.h"

#include <algorithm>

using namespace Qt::StringLiterals;

GuideStepsModel::GuideStepsModel(QObject *parent) : QAbstractListModel(parent) {}

int GuideStepsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant GuideStepsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const GuideStep &step = m_steps.at(index.row());
    switch (role) {
    case TitleRole:
        return step.title;
    case DescriptionRole:
        return step.description;
    case DoneRole:
        return step.done;
    case NodeStateRole:
        switch (nodeStateOf(m_steps, index.row())) {
        case NodeState::Done:
            return u"done"_s;
        case NodeState::Active:
            return u"active"_s;
        case NodeState::Upcoming:
            return u"upcoming"_s;
        }
        return {};
    case NumberRole:
        // Rows count from 0, the shown numbers from 1.
        return index.row() + 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideStepsModel::roleNames() const
{
    return {{TitleRole, "title"},
            {DescriptionRole, "description"},
            {DoneRole, "done"},
            {NodeStateRole, "nodeState"},
            {NumberRole, "number"}};
}

void GuideStepsModel::setSteps(const QList<GuideStep> &steps)
{
    // Compared before the assignment below, which would make both sizes equal.
    const bool countChanges = steps.size() != m_steps.size();
    beginResetModel();
    m_steps = steps;
    endResetModel();
    if (countChanges)
        emit countChanged();
    // Sent even when the count is unchanged, because the new flags can move activeIndex.
    emit stepsChanged();
}

void GuideStepsModel::toggle(int index)
{
    if (index < 0 || index >= count())
        return;
    m_steps[index].done = !m_steps[index].done;
    // Every node's state may follow from this one.
    emit dataChanged(this->index(0), this->index(count() - 1), {DoneRole, NodeStateRole});
    emit stepsChanged();
}

int GuideStepsModel::activeIndexOf(const QList<GuideStep> &steps)
{
    for (int i = 0; i < steps.size(); ++i) {
        if (!steps.at(i).done)
            return i;
    }
    return -1;
}

GuideStepsModel::NodeState GuideStepsModel::nodeStateOf(const QList<GuideStep> &steps, int index)
{
    if (steps.value(index).done)
        return NodeState::Done;
    // With flags done, open, open the states are Done, Active, Upcoming. With open, done, open
    // they are Active, Done, Upcoming, since only the first open step is active.
    return index == activeIndexOf(steps) ? NodeState::Active : NodeState::Upcoming;
}

int GuideStepsModel::entranceMsFor(int count)
{
    // Three steps give 3 * 180 + 350 = 890 ms; zero or a negative count gives the 350 ms tail
    // alone.
    return std::max(0, count) * kEntrancePerStepMs + kEntranceTailMs;
}

Motion::Interval GuideStepsModel::connectorFade(int index, int count)
{
    return Motion::connectorInterval(index, count);
}
