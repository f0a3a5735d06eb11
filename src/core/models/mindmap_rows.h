#pragma once

#include "project.h"

#include <QList>
#include <QString>
#include <optional>

enum class MindmapRowKind
{
    center,
    group,
    connector,
    node
};

/// One row of a course's mind map.
struct MindmapRow
{
    MindmapRowKind kind = MindmapRowKind::center;
    QString label; ///< centre text or folder name; empty for other rows
    int done = 0;  ///< finished blocks of the folder
    int total = 0; ///< blocks of the folder
    int index = 0; ///< position of the node in the project
    std::optional<ProjectNode> node;
    bool isCurrent = false; ///< the next block to learn
    bool isLocked = false;  ///< a later block that cannot be opened yet
    bool indented = false;  ///< the project uses folders

    /// Only the current block and finished blocks open.
    bool canOpen() const;

    bool operator==(const MindmapRow &other) const = default;
};

/// The rows of a course's mind map: the centre, then each block in order, preceded by a folder
/// header at every change of folder (with the counts of the whole folder) or, when no block
/// has a folder, by a connector.
QList<MindmapRow> buildRows(const Project &project);
