#pragma once

#include "platform/friendentry.h"

#include <QByteArray>
#include <QList>

namespace pevo {

// Cuts name and tid of every friend out of the friend page's markup (the
// options of its selection list), in page order. Rows whose name is blank
// are left out; nothing is trimmed, decoded or de-duplicated.
QList<FriendEntry> scanFriendPage(const QByteArray &page);

// True when the markup carries the friend list itself (its selection list or
// one of its entries), even when the list holds no friend. A busy service
// answers with another page, which must not read as "no friends".
bool isFriendPage(const QByteArray &page);

} // namespace pevo
