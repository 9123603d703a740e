#pragma once

#include "platform/friendentry.h"
#include "site/textops.h"

#include <QByteArray>
#include <QList>

namespace pevo::testing {

// The friend-page scan exactly as it has always been written: find, copy and
// delete on a copy of the page that shrinks from the front after every entry.
// Plain on purpose: the real scan must give the same rows. The benchmark
// passes a remove that copies the rest of the text, as a memmove-based
// delete does.
using RemoveFn = void (*)(QByteArray &text, int index, int count);

inline QList<FriendEntry> literalFriendScan(QByteArray h, RemoveFn remove = text::remove)
{
    using text::copy, text::find;
    QList<FriendEntry> rows;
    for (;;) {
        const int p = find("<OPTION value=/pims/main/pims_main.asp?", h);
        if (p == 0)
            break;
        const int s = p + 39;
        const int e = find(")</OPTION>", h);
        const QByteArray entry = copy(h, s, e + 1 - s);
        remove(h, 1, e + 4);
        const int t = find("tid=", entry);
        const int a = find("&amp;inmec=ok>", entry);
        const QByteArray tid = copy(entry, t + 4, a - t - 4);
        const QByteArray name = copy(entry, a + 14, entry.size());
        if (!text::trimBlanks(name).isEmpty())
            rows.append({ name, tid });
    }
    return rows;
}

} // namespace pevo::testing
