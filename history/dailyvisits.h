#pragma once

#include "history/visithistory.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace pevo {

class VisitRecorder;

// How many days the history window's chart shows.
inline constexpr int kChartDays = 30;

// memberId's visits on each of the `days` days that end with the day of
// nowUtcMs in zone, oldest first; with a filter, only those whose name
// matches (NameFilter). Empty for an empty member id.
QList<DayVisits> visitsOnLastDays(VisitRecorder &history, const QByteArray &memberId,
    qint64 nowUtcMs, int days, const QTimeZone &zone, const QString &filter);

} // namespace pevo
