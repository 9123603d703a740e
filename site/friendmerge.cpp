#include "site/friendmerge.h"

#include "platform/blanks.h"

#include <QSet>

namespace pevo {
namespace {

QList<int> rowsNotIn(const QList<QByteArray> &tids, const QSet<QByteArray> &onPage)
{
    QList<int> gone;
    for (int row = 0; row < tids.size(); ++row)
        if (!onPage.contains(trimmedOfBlanks(tids[row])))
            gone.append(row);
    return gone;
}

} // namespace

FriendMerge mergeFriendPage(const QList<QByteArray> &friendTids,
    const QList<QByteArray> &visitedTids, const QList<FriendEntry> &page)
{
    QSet<QByteArray> onPage;
    onPage.reserve(page.size());
    for (const FriendEntry &entry : page)
        onPage.insert(trimmedOfBlanks(entry.tid));
    QSet<QByteArray> listed;
    listed.reserve(friendTids.size() + visitedTids.size());
    for (const QByteArray &tid : friendTids)
        listed.insert(trimmedOfBlanks(tid));
    for (const QByteArray &tid : visitedTids)
        listed.insert(trimmedOfBlanks(tid));

    FriendMerge merge;
    merge.friendRowsGone = rowsNotIn(friendTids, onPage);
    merge.visitedRowsGone = rowsNotIn(visitedTids, onPage);
    for (const FriendEntry &entry : page)
        if (!listed.contains(trimmedOfBlanks(entry.tid)))
            merge.joined.append(entry);
    return merge;
}

} // namespace pevo
