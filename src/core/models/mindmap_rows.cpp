/*
 * Flattens a project's nodes into the rows of its mind map. buildRows counts the groups first and
 * then walks the nodes in order; each row holds a copy of its node, so rows must be built again
 * after a node changes.
 */
#include "mindmap_rows.h"

#include <QHash>
#include <algorithm>
#include <tuple>

bool MindmapRow::canOpen() const
{
    return kind == MindmapRowKind::node && node && (isCurrent || node->done);
}

QList<MindmapRow> buildRows(const Project &project)
{
    const QList<ProjectNode> &nodes = project.nodes;
    // One node with a group switches the whole map to headers; nodes without a group then stand
    // under a header with an empty label.
    const bool grouped = std::any_of(nodes.cbegin(), nodes.cend(),
                                     [](const ProjectNode &n) { return !n.group.isEmpty(); });
    const int next = project.nextIndex();

    QHash<QString, std::pair<int, int>> counts; // group -> (done, total)
    if (grouped) {
        for (const ProjectNode &n : nodes) {
            auto &[done, total] = counts[n.group];
            ++total;
            if (n.done)
                ++done;
        }
    }

    QList<MindmapRow> rows;
    MindmapRow center;
    center.label = project.planCenter.isEmpty() ? project.title : project.planCenter;
    rows.append(center);

    for (int i = 0; i < nodes.size(); ++i) {
        const ProjectNode &n = nodes.at(i);
        // Only neighbours are compared: groups A, B, A give three headers, and both A headers show
        // the counts of all A nodes.
        if (grouped && (i == 0 || n.group != nodes.at(i - 1).group)) {
            MindmapRow header;
            header.kind = MindmapRowKind::group;
            header.label = n.group;
            std::tie(header.done, header.total) = counts.value(n.group);
            rows.append(header);
        }
        if (!grouped) {
            MindmapRow connector;
            connector.kind = MindmapRowKind::connector;
            rows.append(connector);
        }
        MindmapRow row;
        row.kind = MindmapRowKind::node;
        row.index = i;
        row.node = n;
        row.isCurrent = i == next;
        // -1 means no open node is left; without that test, -1 < i would lock every node of a
        // finished course.
        row.isLocked = next != -1 && next < i;
        row.indented = grouped;
        rows.append(row);
    }
    return rows;
}
