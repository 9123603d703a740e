#pragma once

#include <QByteArray>
#include <QList>
#include <QUndoCommand>
#include <functional>
#include <memory>

class QTreeWidgetItem;

namespace pevo {

class ListView;

// Which change of the lists a command takes back.
enum class ListChangeKind {
    Visit, // one row moved by a visit
    MenuMove, // the selected rows moved from a menu, with the sort that may follow
    AllBack, // every visited row moved back, with the sort
};

// The two lists' rows just before a change, to tell afterwards what the
// change did. It holds the rows by address, so it is used at once, while
// every row of the lists is still alive.
class ListsBefore {
public:
    ListsBefore(ListView *friends, ListView *visited);

private:
    friend std::unique_ptr<class ListChangeCommand> listChangeSince(
        const ListsBefore &, ListChangeKind, std::function<void()>);
    ListView *m_friends;
    ListView *m_visited;
    QList<QTreeWidgetItem *> m_friendRows;
    QList<QTreeWidgetItem *> m_visitedRows;
};

// A change of the two lists that undo takes back and redo makes again:
// rows moved to the end of the other list, then, for a sort, a new order of
// a list. Undo returns each row to the list and the place it came from.
//
// Rows are checked by their bytes (ListView::rawText) before they are
// moved: when a list no longer holds a row where the change left it, the
// command stops, leaves every row where it is and makes itself obsolete, so
// the stack drops it. Nothing here knows of the browser.
class ListChangeCommand : public QUndoCommand {
public:
    // The row at index of from, with its cells' bytes, moved to the end of to.
    struct Move {
        ListView *from;
        ListView *to;
        int index;
        QList<QByteArray> cells;
    };
    // The list's rows put in a new order: the row now at place p was at
    // order[p]. cells are the rows' bytes in the order before.
    struct Reorder {
        ListView *list;
        QList<int> order;
        QList<QList<QByteArray>> cells;
    };

    // A change already made: the stack's first redo, at the push, does
    // nothing. changed runs after every later undo and redo, for the
    // counters.
    ListChangeCommand(ListChangeKind kind, QList<Move> moves, QList<Reorder> reorders,
        std::function<void()> changed);

    ListChangeKind kind() const { return m_kind; }
    const QList<Move> &moves() const { return m_moves; }
    const QList<Reorder> &reorders() const { return m_reorders; }

    void undo() override;
    void redo() override;

private:
    void abandon();

    ListChangeKind m_kind;
    QList<Move> m_moves;
    QList<Reorder> m_reorders;
    std::function<void()> m_changed;
    bool m_done = true;
};

// The cells' bytes of a row, the caption first.
QList<QByteArray> rowCells(const QTreeWidgetItem *row);

// What the lists' change since before was, as a command that is already
// done; null when the lists hold the same rows in the same places, or when
// rows came or went (which is no move). Rows moved together are recorded
// from the last one up, as the lists move them.
std::unique_ptr<ListChangeCommand> listChangeSince(
    const ListsBefore &before, ListChangeKind kind, std::function<void()> changed);

} // namespace pevo
