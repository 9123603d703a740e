#pragma once

#include "platform/friendentry.h"

#include <QByteArray>
#include <QList>

namespace pevo {

// How the friend page read at a login changes the lists that the list files
// gave: friends who left go from whichever list holds them, friends who
// joined are appended to the friend list in page order, and every other row
// keeps its list, its place and its bytes.
struct FriendMerge {
    QList<int> friendRowsGone; // ascending
    QList<int> visitedRowsGone; // ascending
    QList<FriendEntry> joined;

    bool changesNothing() const
    {
        return friendRowsGone.isEmpty() && visitedRowsGone.isEmpty() && joined.isEmpty();
    }
};

// The tids are compared without their surrounding blanks, as a row's tid is
// read back. Two page entries with the same new tid both join, as they would
// both be listed from the page alone.
FriendMerge mergeFriendPage(const QList<QByteArray> &friendTids,
    const QList<QByteArray> &visitedTids, const QList<FriendEntry> &page);

} // namespace pevo
