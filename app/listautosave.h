#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QAbstractItemModel;

namespace pevo {

// Writes the lists shortly after they change, so that a visit is kept even
// when the program is killed before a logout or close. A burst of changes
// costs one write, and two writes are at least a second apart. A failed
// write is reported once; the next change tries again, and a write that
// works again lets the next failure be reported.
class ListAutosave : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The lists may be written now (logged in, loaded, kept).
        std::function<bool()> allowed;
        // A login or logout waits for its page: nothing is written meanwhile.
        std::function<bool()> busy;
        // Writes; raises pevo::Error on failure.
        std::function<void()> write;
        std::function<void(const QString &message)> report;
    };

    static constexpr int kDelayMs = 200;
    static constexpr int kMinimumIntervalMs = 1000;

    explicit ListAutosave(Hooks hooks, QObject *parent = nullptr);

    // Every row added, removed or reordered in the model counts as a change.
    void watch(QAbstractItemModel *model);
    void changed();
    bool pending() const { return m_timer.isActive(); }
    int writes() const { return m_writes; }

private:
    void writeNow();

    Hooks m_hooks;
    QTimer m_timer;
    QElapsedTimer m_sinceWrite;
    int m_writes = 0;
    bool m_failureReported = false;
};

} // namespace pevo
