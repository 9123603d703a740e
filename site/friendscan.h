#pragma once

#include "platform/friendentry.h"

#include <QByteArray>
#include <QList>

namespace pevo {

// Cuts name and tid of every friend out of the friend page's markup (the
// options of its selection list), in page order. Rows whose name is blank
// are left out; nothing is trimmed, decoded or de-duplicated.
QList<FriendEntry> scanFriendPage(const QByteArray &page);

} // namespace pevo
