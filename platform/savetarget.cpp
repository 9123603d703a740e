#include "platform/savetarget.h"

#include "platform/pathparts.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pevo {

namespace {

// The kernel's own limit on links followed in one path.
constexpr int kMaxLinks = 40;

QString linkText(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    std::vector<char> buffer(PATH_MAX);
    const ssize_t size = ::readlink(name.constData(), buffer.data(), buffer.size());
    // readlink cuts a long text without an error, so a completely filled buffer counts as failure.
    if (size < 0 || static_cast<size_t>(size) >= buffer.size())
        return {};
    return QFile::decodeName(QByteArray(buffer.data(), size));
}

} // namespace

bool isWritableByOthers(const QString &folder)
{
    struct stat info { };
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return (info.st_mode & S_IWOTH) != 0;
}

SaveTarget saveTargetOf(const QString &path)
{
    QString current = path;
    // The bound is inclusive: 40 links take 40 rounds, and one more round finds the file at the
    // end.
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info { };
        if (::lstat(QFile::encodeName(current).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return { current, {} };
        if (info.st_uid != ::geteuid())
            return { current, QStringLiteral("다른 사용자의 심볼릭 링크라서 따라가지 않습니다") };
        const QString folder = folderOf(current);
        if (isWritableByOthers(folder))
            return { current,
                QStringLiteral(
                    "다른 사용자도 쓸 수 있는 폴더의 심볼릭 링크라서 따라가지 않습니다") };
        const QString target = linkText(current);
        if (target.isEmpty())
            return { current, {} };
        // A relative target is relative to the link's folder; the path is
        // not cleaned, so that ".." goes where the kernel would take it.
        current = target.startsWith(u'/') ? target : folder + u'/' + target;
    }
    return { path, QStringLiteral("Too many levels of symbolic links") };
}

} // namespace pevo
