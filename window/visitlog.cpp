#include "window/visitlog.h"

#include "history/visitrecorder.h"
#include "history/visittooltip.h"
#include "lists/listview.h"
#include "lists/visitlists.h"
#include "platform/codepage.h"
#include "round/friendchangerecords.h"

#include <QTimeZone>

namespace pevo {
namespace {

// The row's tooltip from what the history found for tid (nothing, when absent).
void setTooltip(QTreeWidgetItem *row, const QHash<QByteArray, VisitSummary> &found,
    const QByteArray &tid, const QTimeZone &zone)
{
    const auto summary = found.constFind(tid);
    const QString tooltip = friendTooltip(cp949::toUnicode(ListView::rawText(row, 0)), row->text(0),
        summary == found.cend() ? std::nullopt : std::optional<VisitSummary>(summary.value()),
        zone);
    // Only a change touches the row: a long list is gone through at every login.
    if (row->toolTip(0) != tooltip)
        row->setToolTip(0, tooltip);
}

} // namespace

VisitLog::VisitLog(ListView *friends, ListView *visited, QString folder,
    std::function<QByteArray()> memberId, std::function<void(const QString &)> report)
    : m_friends(friends)
    , m_visited(visited)
    , m_memberId(std::move(memberId))
    , m_recorder(std::make_unique<VisitRecorder>(
          std::move(folder), std::move(report), [this] { return m_clock(); }))
{
}

void VisitLog::friendsChanged(const FriendChanges &changes)
{
    if (!m_recorder || !m_keeping || changes.isEmpty())
        return;
    m_recorder->recordFriendChanges(friendChangeRecords(m_memberId(), changes, now()));
}

VisitLog::~VisitLog() = default;

void VisitLog::turnOff()
{
    m_recorder.reset();
}

VisitStart VisitLog::startOf(const ListView *list)
{
    return list->isEnterKey() ? VisitStart::Enter : VisitStart::DoubleClick;
}

void VisitLog::visited(const QByteArray &tid)
{
    if (!m_recorder || !m_keeping)
        return;
    QTreeWidgetItem *row = rowOf(tid);
    const QByteArray name = row ? ListView::rawText(row, 0) : QByteArray();
    const QByteArray member = m_memberId();
    if (!m_recorder->record(member, tid, name, m_start) || !row)
        return;
    setTooltip(row, m_recorder->lookup(member, { tid }), tid, QTimeZone::systemTimeZone());
}

void VisitLog::showLastVisits()
{
    if (!m_recorder)
        return;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (ListView *list : { m_friends, m_visited }) {
        const int count = list->topLevelItemCount();
        if (count == 0)
            continue;
        const QList<QByteArray> tids = list->tids();
        const QHash<QByteArray, VisitSummary> found = m_recorder->lookup(m_memberId(), tids);
        for (int i = 0; i < count; ++i)
            setTooltip(list->topLevelItem(i), found, tids[i], zone);
    }
}

QTreeWidgetItem *VisitLog::rowOf(const QByteArray &tid) const
{
    for (ListView *list : { m_friends, m_visited }) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (ListView::readTid(list->topLevelItem(i)) == tid)
                return list->topLevelItem(i);
        }
    }
    return nullptr;
}

} // namespace pevo
