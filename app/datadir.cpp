#include "app/datadir.h"

#include "platform/savetarget.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace pevo {

namespace {

// mkdir with the mode, not chmod after it: no folder is ever open to others,
// not even for a moment. Each missing folder on the way is made like the last.
QString makeFolders(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += u'/' + part;
        if (QFileInfo(current).isDir())
            continue;
        if (::mkdir(QFile::encodeName(current).constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("cannot create the folder %1: %2")
                .arg(current, systemErrorText(errno));
    }
    return {};
}

} // namespace

QString desktopDataDir()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base
        = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base) + QStringLiteral("/pevo");
}

QString enterDataDir(const QString &dir)
{
    const QString path = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    if (!QFileInfo::exists(path)) {
        const QString error = makeFolders(path);
        if (!error.isEmpty())
            return error;
    }
    if (!QFileInfo(path).isDir())
        return QStringLiteral("%1 is not a folder").arg(path);
    if (!QDir::setCurrent(path))
        return QStringLiteral("cannot enter the folder %1").arg(path);
    return {};
}

QString openDataDirWarning(const QString &dir)
{
    if (!isWritableByOthers(dir))
        return {};
    return QStringLiteral("warning: other users may write to the data folder %1: they could "
                          "put files there under the names this program reads, and saves do "
                          "not follow symbolic links in it; use --data-dir with a folder of "
                          "your own")
        .arg(dir);
}

} // namespace pevo
