#pragma once

#include "history/friendchange.h"
#include "keptlists/friendmerge.h"

#include <QList>

namespace pevo {

// A login's changes of the friend list as the history keeps them, stamped
// utcMs: who joined, who left, who took another name.
QList<FriendChange> friendChangeRecords(
    const QByteArray &memberId, const FriendChanges &changes, qint64 utcMs);

} // namespace pevo
