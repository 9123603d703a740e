#include "lists/listundo.h"

#include "lists/listview.h"

#include <QHash>
#include <QSet>
#include <algorithm>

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

// Rows that left source for target, as moves from the last one up; each
// move's index is then the row's index before the change.
void appendMoves(QList<ListChangeCommand::Move> &moves, ListView *source, ListView *target,
    const QList<QTreeWidgetItem *> &sourceRows, const QSet<QTreeWidgetItem *> &nowInTarget,
    QList<QTreeWidgetItem *> &simulatedSource, QList<QTreeWidgetItem *> &simulatedTarget)
{
    QList<QTreeWidgetItem *> kept;
    kept.reserve(sourceRows.size());
    QList<QTreeWidgetItem *> appended;
    for (qsizetype index = sourceRows.size() - 1; index >= 0; --index) {
        QTreeWidgetItem *row = sourceRows[index];
        if (!nowInTarget.contains(row))
            continue;
        moves.append({ source, target, static_cast<int>(index), rowCells(row) });
        appended.append(row);
    }
    for (QTreeWidgetItem *row : sourceRows) {
        if (!nowInTarget.contains(row))
            kept.append(row);
    }
    simulatedSource = kept;
    simulatedTarget += appended;
}

// The reorder that turns simulated into actual, if they differ.
bool appendReorder(QList<ListChangeCommand::Reorder> &reorders, ListView *list,
    const QList<QTreeWidgetItem *> &simulated, const QList<QTreeWidgetItem *> &actual)
{
    if (simulated == actual)
        return true;
    if (simulated.size() != actual.size())
        return false;
    QHash<QTreeWidgetItem *, int> placeBefore;
    placeBefore.reserve(simulated.size());
    for (qsizetype i = 0; i < simulated.size(); ++i)
        placeBefore.insert(simulated[i], static_cast<int>(i));
    ListChangeCommand::Reorder reorder { list, {}, {} };
    reorder.order.reserve(actual.size());
    for (QTreeWidgetItem *row : actual) {
        const auto found = placeBefore.constFind(row);
        if (found == placeBefore.constEnd())
            return false;
        reorder.order.append(*found);
    }
    reorder.cells.reserve(simulated.size());
    for (QTreeWidgetItem *row : simulated)
        reorder.cells.append(rowCells(row));
    reorders.append(std::move(reorder));
    return true;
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

// The usual change, told without hashing every row: rows left source, the
// others keeping their order, and were appended to target from the last one
// up, target's rows staying as they were. False for any other change.
bool plainMoves(QList<ListChangeCommand::Move> &moves, ListView *source, ListView *target,
    const QList<QTreeWidgetItem *> &source0, const QList<QTreeWidgetItem *> &source1,
    const QList<QTreeWidgetItem *> &target0, const QList<QTreeWidgetItem *> &target1)
{
    const qsizetype moved = target1.size() - target0.size();
    if (moved <= 0 || source0.size() - source1.size() != moved
        || !std::equal(target0.begin(), target0.end(), target1.begin()))
        return false;
    QList<int> removed;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < source0.size(); ++i) {
        if (kept < source1.size() && source0[i] == source1[kept])
            ++kept;
        else
            removed.append(static_cast<int>(i));
    }
    if (kept != source1.size() || removed.size() != moved)
        return false;
    for (qsizetype k = 0; k < moved; ++k) {
        if (target1[target0.size() + k] != source0[removed[moved - 1 - k]])
            return false;
    }
    for (qsizetype k = moved - 1; k >= 0; --k)
        moves.append({ source, target, removed[k], rowCells(source0[removed[k]]) });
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

ListsBefore::ListsBefore(ListView *friends, ListView *visited)
    : m_friends(friends)
    , m_visited(visited)
    , m_friendRows(rowsOf(friends))
    , m_visitedRows(rowsOf(visited))
{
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

std::unique_ptr<ListChangeCommand> listChangeSince(
    const ListsBefore &before, ListChangeKind kind, std::function<void()> changed)
{
    const QList<QTreeWidgetItem *> friendsNow = rowsOf(before.m_friends);
    const QList<QTreeWidgetItem *> visitedNow = rowsOf(before.m_visited);
    if (friendsNow == before.m_friendRows && visitedNow == before.m_visitedRows)
        return nullptr;

    QList<ListChangeCommand::Move> plain;
    if (plainMoves(plain, before.m_friends, before.m_visited, before.m_friendRows, friendsNow,
            before.m_visitedRows, visitedNow)
        || plainMoves(plain, before.m_visited, before.m_friends, before.m_visitedRows, visitedNow,
            before.m_friendRows, friendsNow))
        return std::make_unique<ListChangeCommand>(
            kind, std::move(plain), QList<ListChangeCommand::Reorder> {}, std::move(changed));

    const QSet<QTreeWidgetItem *> friendSetNow(friendsNow.begin(), friendsNow.end());
    const QSet<QTreeWidgetItem *> visitedSetNow(visitedNow.begin(), visitedNow.end());
    // The same rows, each in one list: anything else is no move.
    QSet<QTreeWidgetItem *> all(before.m_friendRows.begin(), before.m_friendRows.end());
    all.unite(QSet<QTreeWidgetItem *>(before.m_visitedRows.begin(), before.m_visitedRows.end()));
    if (all.size() != before.m_friendRows.size() + before.m_visitedRows.size()
        || friendsNow.size() + visitedNow.size() != all.size()
        || friendSetNow.size() != friendsNow.size() || visitedSetNow.size() != visitedNow.size())
        return nullptr;
    for (QTreeWidgetItem *row : friendsNow + visitedNow) {
        if (!all.contains(row))
            return nullptr;
    }

    QList<ListChangeCommand::Move> moves;
    QList<QTreeWidgetItem *> friends = before.m_friendRows;
    QList<QTreeWidgetItem *> visited = before.m_visitedRows;
    appendMoves(moves, before.m_friends, before.m_visited, before.m_friendRows, visitedSetNow,
        friends, visited);
    // Rows that came back from the visited list; those that were just moved
    // there cannot be among them.
    const QList<QTreeWidgetItem *> visitedBeforeBack = visited;
    appendMoves(moves, before.m_visited, before.m_friends, visitedBeforeBack, friendSetNow, visited,
        friends);

    QList<ListChangeCommand::Reorder> reorders;
    if (!appendReorder(reorders, before.m_friends, friends, friendsNow)
        || !appendReorder(reorders, before.m_visited, visited, visitedNow))
        return nullptr;
    return std::make_unique<ListChangeCommand>(
        kind, std::move(moves), std::move(reorders), std::move(changed));
}

} // namespace pevo
