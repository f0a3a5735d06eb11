/*
 * Turns the signals of a QAbstractItemModel into an ordered list of short strings that a test can
 * compare in one go. The constructor makes all the connections, so only what the model does
 * afterwards is logged, and each signal appends one entry to the shared list.
 */
#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

/// What a model tells its views, one line per signal: "insert 0..0", "remove 1..2", "move 3>0",
/// "reset", and "change 2" (or, with roles, "change 2..2 title,done").
class ModelJournal : public QObject
{
public:
    enum class Changes
    {
        FirstRow,
        RowsAndRoles,
    };

    QStringList lines;

    explicit ModelJournal(QAbstractItemModel &model, Changes changes = Changes::FirstRow)
    {
        using namespace Qt::StringLiterals;
        connect(&model, &QAbstractItemModel::modelReset, this,
                [this] { lines.append(u"reset"_s); });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    lines.append(u"insert %1..%2"_s.arg(first).arg(last));
                });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    lines.append(u"remove %1..%2"_s.arg(first).arg(last));
                });
        // Qt gives the target as the row before which the moved rows land, counted before the
        // move: row 0 moved behind row 1 reads "move 0>2". The end of the moved range is not
        // written.
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                    lines.append(u"move %1>%2"_s.arg(first).arg(to));
                });
        // Read once and copied into the lambda, so the model must already know its role names
        // here.
        const QHash<int, QByteArray> roles = model.roleNames();
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this, roles, changes](const QModelIndex &from, const QModelIndex &to,
                                       const QList<int> &changed) {
                    if (changes == Changes::FirstRow) {
                        lines.append(u"change %1"_s.arg(from.row()));
                        return;
                    }
                    // An empty role list, Qt's way of saying that any role may have changed,
                    // leaves nothing after the space.
                    QStringList names;
                    for (int role : changed)
                        names.append(QString::fromUtf8(roles.value(role)));
                    lines.append(
                        u"change %1..%2 %3"_s.arg(from.row()).arg(to.row()).arg(names.join(u',')));
                });
    }
};
