#pragma once

#include <QByteArray>

namespace pevo {

// One row of either list: the display name as the row caption and the
// member page id as its only sub-item. Both are CP949 bytes.
struct FriendEntry {
    QByteArray name;
    QByteArray tid;

    friend bool operator==(const FriendEntry &, const FriendEntry &) = default;
};

} // namespace pevo
