#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace pevo {

// How a member's friend list changed between two logins.
enum class FriendChangeKind { Joined, Left, Renamed };

// One change as the history keeps it. The names are the bytes the lists
// hold (CP949): a friend who joined has no old name, one who left no new one.
struct FriendChange {
    QByteArray memberId; // the signed-in user's tid
    QByteArray tid;
    FriendChangeKind kind = FriendChangeKind::Joined;
    QByteArray oldName;
    QByteArray newName;
    qint64 utcMs = 0; // milliseconds since the epoch, UTC

    friend bool operator==(const FriendChange &, const FriendChange &) = default;
};

// The short text stored for each kind: "joined", "left", "renamed".
QString friendChangeKindText(FriendChangeKind kind);
std::optional<FriendChangeKind> friendChangeKindFromText(const QString &text);

} // namespace pevo
