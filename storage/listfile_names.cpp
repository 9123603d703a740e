#include "storage/listfile_names.h"

#include <algorithm>

namespace pevo {

bool isTid(const QByteArray &text)
{
    return !text.isEmpty() && text.size() <= kMaxTidLength
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QString friendListFileName(const QByteArray &myUserId)
{
    return QStringLiteral("peVO") + QString::fromLatin1(myUserId) + QStringLiteral(".dat");
}

QString visitedListFileName(const QByteArray &myUserId)
{
    return QStringLiteral("peVO") + QString::fromLatin1(myUserId) + QStringLiteral("_visited.dat");
}

} // namespace pevo
