#pragma once

#include "history/friendchange.h"
#include "history/visit.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

// What the history window writes for the history's values.
namespace pevo {

// "2026-12-16 21:03": the time in zone, in ASCII digits whatever the locale.
QString localTimeText(qint64 utcMs, const QTimeZone &zone);

// "랜덤", "더블클릭", "엔터", "메뉴", "다음".
QString visitStartWord(VisitStart start);

// "새 일촌", "일촌 끊김", "이름 바뀜".
QString friendChangeWord(FriendChangeKind kind);

// A name kept as the page gave it (CP949) as the lists show it, character
// references decoded.
QString shownName(const QByteArray &name);

} // namespace pevo
