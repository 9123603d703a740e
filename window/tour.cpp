#include "window/tour.h"

#include "lists/listview.h"
#include "window/findfield.h"
#include "window/visitlog.h"

#include <QScopedValueRollback>

namespace pevo {

Tour::Tour(ListView *friends, ListView *visited, VisitLog &log, FindField &find, Hooks hooks,
    QObject *parent)
    : QObject(parent)
    , m_friends(friends)
    , m_visited(visited)
    , m_log(log)
    , m_find(find)
    , m_hooks(std::move(hooks))
{
}

void Tour::change(
    ListChangeKind kind, std::optional<VisitStart> start, const std::function<void()> &handler)
{
    const QScopedValueRollback startedBy(m_start, start);
    const ListsBefore before(m_friends, m_visited);
    const auto keep = [&] {
        if (auto command = listChangeSince(before, kind, [this] { changed(); }))
            m_stack.push(command.release());
        m_find.reapply();
    };
    try {
        handler();
    } catch (...) {
        keep();
        throw;
    }
    keep();
}

void Tour::randomVisit(const std::function<void()> &handler)
{
    const bool noneLeft = m_friends->topLevelItemCount() == 0;
    change(noneLeft ? ListChangeKind::AllBack : ListChangeKind::Visit, VisitStart::Random, handler);
}

VisitStart Tour::startOf(const ListView *list)
{
    return list->isEnterKey() ? VisitStart::Enter : VisitStart::DoubleClick;
}

void Tour::visited(const QByteArray &tid)
{
    // A visit made outside a handler of the lists is one the user asked for
    // on a row.
    m_log.visited(tid, m_start.value_or(VisitStart::DoubleClick));
}

void Tour::undo()
{
    if (!m_hooks.busy())
        m_stack.undo();
}

void Tour::redo()
{
    if (!m_hooks.busy())
        m_stack.redo();
}

void Tour::changed()
{
    m_hooks.refreshCounters();
    m_find.reapply();
}

} // namespace pevo
