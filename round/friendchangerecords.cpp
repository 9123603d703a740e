#include "round/friendchangerecords.h"

#include "platform/blanks.h"

namespace pevo {

QList<FriendChange> friendChangeRecords(
    const QByteArray &memberId, const FriendChanges &changes, qint64 utcMs)
{
    QList<FriendChange> records;
    records.reserve(changes.joined.size() + changes.left.size() + changes.renamed.size());
    for (const FriendEntry &entry : changes.joined)
        records.append({ memberId, trimmedOfBlanks(entry.tid), FriendChangeKind::Joined, {},
            entry.name, utcMs });
    for (const FriendEntry &entry : changes.left)
        records.append({ memberId, trimmedOfBlanks(entry.tid), FriendChangeKind::Left, entry.name,
            {}, utcMs });
    for (const FriendChanges::Renamed &renamed : changes.renamed)
        records.append({ memberId, trimmedOfBlanks(renamed.tid), FriendChangeKind::Renamed,
            renamed.oldName, renamed.newName, utcMs });
    return records;
}

} // namespace pevo
