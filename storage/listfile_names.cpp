#include "storage/listfile_names.h"

namespace pevo {

QString friendListFileName(const QByteArray &myUserId)
{
    return QStringLiteral("peVO") + QString::fromLatin1(myUserId) + QStringLiteral(".dat");
}

QString visitedListFileName(const QByteArray &myUserId)
{
    return QStringLiteral("peVO") + QString::fromLatin1(myUserId) + QStringLiteral("_visited.dat");
}

} // namespace pevo
