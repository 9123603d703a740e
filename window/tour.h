#pragma once

#include "history/visit.h"
#include "lists/listundo.h"

#include <QByteArray>
#include <QObject>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>

namespace pevo {

class FindField;
class ListView;
class VisitLog;

// What goes with each change the user makes to the lists: the visits it
// makes are kept with what started them, the change can be undone and
// redone, and the find filter follows the rows.
class Tour : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // A login or logout waits for its page: the lists are not the user's now.
        std::function<bool()> busy;
        // After an undo or redo, as after any move.
        std::function<void()> refreshCounters;
    };

    Tour(ListView *friends, ListView *visited, VisitLog &log, FindField &find, Hooks hooks,
        QObject *parent = nullptr);

    // Runs a handler that may visit and move rows. The visits it makes are
    // kept as started by start; what it changed goes on the undo stack, even
    // when it fails part way.
    void change(
        ListChangeKind kind, std::optional<VisitStart> start, const std::function<void()> &handler);
    // The random visit: a move of one row, or all back when none is left.
    void randomVisit(const std::function<void()> &handler);
    // What started a double-click of list: the mouse or Enter.
    static VisitStart startOf(const ListView *list);

    // The browser has started opening tid's page for the running handler.
    void visited(const QByteArray &tid);

    // Ignored while busy. Neither ever opens a page.
    void undo();
    void redo();
    // At login and logout: the rows the commands know are gone.
    void forget() { m_stack.clear(); }
    QUndoStack &stack() { return m_stack; }

private:
    void changed();

    ListView *m_friends;
    ListView *m_visited;
    VisitLog &m_log;
    FindField &m_find;
    Hooks m_hooks;
    QUndoStack m_stack;
    std::optional<VisitStart> m_start;
};

} // namespace pevo
