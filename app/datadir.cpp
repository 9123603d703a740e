#include "app/datadir.h"

#include "platform/systemerror.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace pevo {

QString desktopDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/pevo");
}

QString enterDataDir(const QString &dir)
{
    const QFileInfo info(dir);
    const QString path = info.absoluteFilePath();
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        // mkdir with the mode, not chmod after it: the folder is never open
        // to others, not even for a moment.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("cannot create the folder %1: %2")
                .arg(path, systemErrorText(errno));
    }
    if (!QFileInfo(path).isDir())
        return QStringLiteral("%1 is not a folder").arg(path);
    if (!QDir::setCurrent(path))
        return QStringLiteral("cannot enter the folder %1").arg(path);
    return {};
}

} // namespace pevo
