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

// Told of each move and each new order of the lists as the lists make them
// (VisitLists), while an undo step is open; the step then holds what was
// told. A change is its moves followed by its new orders, as every change of
// the lists is.
class ListChangeRecorder {
public:
    // row, at index of from, is about to move to the end of to.
    void moved(ListView *from, ListView *to, int index, const QTreeWidgetItem *row);
    // list's rows were put in a new order: the row now at place p was at
    // order[p]; rows are those rows in the order before.
    void reordered(ListView *list, const QList<int> &order, const QList<QTreeWidgetItem *> &rows);

    bool isEmpty() const { return m_moves.isEmpty() && m_reorders.isEmpty(); }
    // What was told, as a command already done; null when nothing was.
    std::unique_ptr<ListChangeCommand> take(ListChangeKind kind, std::function<void()> changed);

private:
    QList<ListChangeCommand::Move> m_moves;
    QList<ListChangeCommand::Reorder> m_reorders;
};

} // namespace pevo
