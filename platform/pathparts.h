#pragma once

// The folder and the name of a path as the system splits it at its last
// slash, without asking the file system.

#include <QString>

namespace pevo {

// "." for a bare name, "/" for a name in the root.
inline QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

inline QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace pevo
