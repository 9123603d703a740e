#include "app/listautosave.h"

#include "platform/error.h"

#include <QAbstractItemModel>
#include <algorithm>

namespace pevo {

ListAutosave::ListAutosave(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ListAutosave::writeNow);
}

void ListAutosave::watch(QAbstractItemModel *model)
{
    const auto change = [this] { changed(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, change);
    connect(model, &QAbstractItemModel::rowsRemoved, this, change);
    connect(model, &QAbstractItemModel::rowsMoved, this, change);
    connect(model, &QAbstractItemModel::layoutChanged, this, change);
    connect(model, &QAbstractItemModel::modelReset, this, change);
}

void ListAutosave::changed()
{
    if (m_timer.isActive())
        return;
    int delay = kDelayMs;
    if (m_sinceWrite.isValid())
        delay = std::max<qint64>(delay, kMinimumIntervalMs - m_sinceWrite.elapsed());
    m_timer.start(delay);
}

void ListAutosave::writeNow()
{
    if (m_hooks.busy()) {
        // The sequence saves or drops the lists itself; look again after it.
        m_timer.start(kMinimumIntervalMs);
        return;
    }
    if (!m_hooks.allowed())
        return;
    m_sinceWrite.start();
    ++m_writes;
    try {
        m_hooks.write();
        m_failureReported = false;
    } catch (const Error &error) {
        if (!m_failureReported) {
            m_failureReported = true;
            m_hooks.report(error.message());
        }
    }
}

} // namespace pevo
