#include "history/dailyvisits.h"

#include "history/namefilter.h"
#include "history/visitrecorder.h"

#include <QDateTime>

namespace pevo {

QList<DayVisits> visitsOnLastDays(VisitRecorder &history, const QByteArray &memberId,
    qint64 nowUtcMs, int days, const QTimeZone &zone, const QString &filter)
{
    if (memberId.isEmpty())
        return {};
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowUtcMs, zone).date();
    if (filter.isEmpty())
        return history.visitsPerDay(memberId, today, days, zone);
    NameFilter names(filter);
    return history.visitsPerDayMatching(memberId, today, days, zone,
        [&names](const QByteArray &name) { return names.matches(name); });
}

} // namespace pevo
