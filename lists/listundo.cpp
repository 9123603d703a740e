#include "lists/listundo.h"

#include "lists/listview.h"

#include <algorithm>
#include <utility>

namespace pevo {
namespace {

QList<QTreeWidgetItem *> rowsOf(const ListView *list)
{
    QList<QTreeWidgetItem *> rows;
    const int count = list->topLevelItemCount();
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(list->topLevelItem(i));
    return rows;
}

bool hasCells(const QTreeWidgetItem *row, const QList<QByteArray> &cells)
{
    return row && rowCells(row) == cells;
}

// Puts the list's rows in the given order, as one take and one insert.
void setRows(ListView *list, const QList<QTreeWidgetItem *> &rows)
{
    list->invisibleRootItem()->takeChildren();
    list->addTopLevelItems(rows);
}

using Moves = QList<ListChangeCommand::Move>;

// Runs of moves this long are made on whole lists, one take and one insert
// per list, instead of a model change per row. Either way, nothing moves
// unless every row is found where the change left it.
constexpr qsizetype kBulkMoves = 64;

bool sameLists(const ListChangeCommand::Move &a, const ListChangeCommand::Move &b)
{
    return a.from == b.from && a.to == b.to;
}

// The run of moves between the same two lists that ends at end or begins
// at begin.
qsizetype runStart(const Moves &moves, qsizetype end)
{
    qsizetype begin = end - 1;
    while (begin > 0 && sameLists(moves[begin - 1], moves[end - 1]))
        --begin;
    return begin;
}

qsizetype runEnd(const Moves &moves, qsizetype begin)
{
    qsizetype end = begin + 1;
    while (end < moves.size() && sameLists(moves[end], moves[begin]))
        ++end;
    return end;
}

bool undoEach(const Moves &moves, qsizetype begin, qsizetype end)
{
    for (qsizetype i = end - 1; i >= begin; --i) {
        const ListChangeCommand::Move &move = moves[i];
        const int last = move.to->topLevelItemCount() - 1;
        if (last < 0 || !hasCells(move.to->topLevelItem(last), move.cells)
            || move.index > move.from->topLevelItemCount())
            return false;
        move.from->insertTopLevelItem(move.index, move.to->takeTopLevelItem(last));
    }
    return true;
}

bool undoRun(const Moves &moves, qsizetype begin, qsizetype end)
{
    ListView *from = moves[begin].from;
    ListView *to = moves[begin].to;
    QList<QTreeWidgetItem *> toRows = rowsOf(to);
    QList<QTreeWidgetItem *> fromRows = rowsOf(from);
    const qsizetype count = end - begin;
    if (toRows.size() < count)
        return false;
    for (qsizetype i = end - 1; i >= begin; --i) {
        QTreeWidgetItem *row = toRows[toRows.size() - count + (i - begin)];
        if (!hasCells(row, moves[i].cells) || moves[i].index > fromRows.size())
            return false;
        fromRows.insert(moves[i].index, row);
    }
    toRows.resize(toRows.size() - count);
    setRows(to, toRows);
    setRows(from, fromRows);
    return true;
}

bool redoEach(const Moves &moves, qsizetype begin, qsizetype end)
{
    for (qsizetype i = begin; i < end; ++i) {
        const ListChangeCommand::Move &move = moves[i];
        if (!hasCells(move.from->topLevelItem(move.index), move.cells))
            return false;
        move.to->addTopLevelItem(move.from->takeTopLevelItem(move.index));
    }
    return true;
}

bool redoRun(const Moves &moves, qsizetype begin, qsizetype end)
{
    ListView *from = moves[begin].from;
    ListView *to = moves[begin].to;
    QList<QTreeWidgetItem *> fromRows = rowsOf(from);
    QList<QTreeWidgetItem *> toRows = rowsOf(to);
    for (qsizetype i = begin; i < end; ++i) {
        const int index = moves[i].index;
        if (index < 0 || index >= fromRows.size() || !hasCells(fromRows[index], moves[i].cells))
            return false;
        toRows.append(fromRows.takeAt(index));
    }
    setRows(from, fromRows);
    setRows(to, toRows);
    return true;
}

} // namespace

QList<QByteArray> rowCells(const QTreeWidgetItem *row)
{
    QList<QByteArray> cells;
    cells.reserve(row->columnCount());
    for (int column = 0; column < row->columnCount(); ++column)
        cells.append(ListView::rawText(row, column));
    return cells;
}

ListChangeCommand::ListChangeCommand(
    ListChangeKind kind, QList<Move> moves, QList<Reorder> reorders, std::function<void()> changed)
    : m_kind(kind)
    , m_moves(std::move(moves))
    , m_reorders(std::move(reorders))
    , m_changed(std::move(changed))
{
}

void ListChangeCommand::undo()
{
    m_done = false;
    for (auto reorder = m_reorders.crbegin(); reorder != m_reorders.crend(); ++reorder) {
        const QList<QTreeWidgetItem *> rows = rowsOf(reorder->list);
        if (rows.size() != reorder->order.size())
            return abandon();
        QList<QTreeWidgetItem *> before(rows.size());
        for (qsizetype place = 0; place < rows.size(); ++place) {
            const int was = reorder->order[place];
            if (!hasCells(rows[place], reorder->cells[was]))
                return abandon();
            before[was] = rows[place];
        }
        setRows(reorder->list, before);
    }
    for (qsizetype end = m_moves.size(); end > 0;) {
        const qsizetype begin = runStart(m_moves, end);
        if (!(end - begin >= kBulkMoves ? undoRun(m_moves, begin, end)
                                        : undoEach(m_moves, begin, end)))
            return abandon();
        end = begin;
    }
    if (m_changed)
        m_changed();
}

void ListChangeCommand::redo()
{
    // The change was made before the command was pushed.
    if (m_done)
        return;
    m_done = true;
    for (qsizetype begin = 0; begin < m_moves.size();) {
        const qsizetype end = runEnd(m_moves, begin);
        if (!(end - begin >= kBulkMoves ? redoRun(m_moves, begin, end)
                                        : redoEach(m_moves, begin, end)))
            return abandon();
        begin = end;
    }
    for (const Reorder &reorder : m_reorders) {
        const QList<QTreeWidgetItem *> rows = rowsOf(reorder.list);
        if (rows.size() != reorder.order.size())
            return abandon();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!hasCells(rows[i], reorder.cells[i]))
                return abandon();
        }
        QList<QTreeWidgetItem *> after;
        after.reserve(rows.size());
        for (int was : reorder.order)
            after.append(rows[was]);
        setRows(reorder.list, after);
    }
    if (m_changed)
        m_changed();
}

void ListChangeCommand::abandon()
{
    setObsolete(true);
    if (m_changed)
        m_changed();
}

void ListChangeRecorder::moved(ListView *from, ListView *to, int index, const QTreeWidgetItem *row)
{
    m_moves.append({ from, to, index, rowCells(row) });
}

void ListChangeRecorder::reordered(
    ListView *list, const QList<int> &order, const QList<QTreeWidgetItem *> &rows)
{
    ListChangeCommand::Reorder reorder { list, order, {} };
    reorder.cells.reserve(rows.size());
    for (const QTreeWidgetItem *row : rows)
        reorder.cells.append(rowCells(row));
    m_reorders.append(std::move(reorder));
}

std::unique_ptr<ListChangeCommand> ListChangeRecorder::take(
    ListChangeKind kind, std::function<void()> changed)
{
    if (isEmpty())
        return nullptr;
    return std::make_unique<ListChangeCommand>(
        kind, std::exchange(m_moves, {}), std::exchange(m_reorders, {}), std::move(changed));
}

} // namespace pevo
