#pragma once

#include "models/guide_step.h"
#include "motion.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

/// The steps of a generated guide as the step chain shows them. Ticks live only as long as the
/// model: the first step that is not done is the active one.
class GuideStepsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY stepsChanged)
    Q_PROPERTY(int entranceMs READ entranceMs NOTIFY countChanged)

public:
    enum Role
    {
        TitleRole = Qt::UserRole + 1,
        DescriptionRole,
        DoneRole,
        NodeStateRole,
        NumberRole,
    };
    Q_ENUM(Role)

    enum class NodeState
    {
        Done,
        Active,
        Upcoming
    };

    /// Per step of the chain's entrance, and the time the last card needs to settle.
    static constexpr int kEntrancePerStepMs = 180;
    static constexpr int kEntranceTailMs = 350;
    /// One run of a connector's flowing dot.
    static constexpr int kConnectorFlowMs = 1600;

    explicit GuideStepsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<GuideStep> &steps() const { return m_steps; }
    void setSteps(const QList<GuideStep> &steps);
    int count() const { return int(m_steps.size()); }
    int activeIndex() const { return activeIndexOf(m_steps); }
    int entranceMs() const { return entranceMsFor(count()); }

    /// Flips a step's `done`; an index outside the list does nothing.
    Q_INVOKABLE void toggle(int index);

    /// The first step that is not done; -1 when all are done (or there are none).
    static int activeIndexOf(const QList<GuideStep> &steps);
    static NodeState nodeStateOf(const QList<GuideStep> &steps, int index);
    /// The length of the chain's entrance for `count` steps.
    static int entranceMsFor(int count);
    /// The part of the entrance over which the connector after step `index` fades in.
    static Motion::Interval connectorFade(int index, int count);

signals:
    void countChanged();
    void stepsChanged();

private:
    QList<GuideStep> m_steps;
};
