#include "history/historyfile.h"

#include "platform/error.h"
#include "platform/savetarget.h"
#include "platform/systemerror.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pevo::historyfile {
namespace {

constexpr mode_t kPrivate = 0600;

// What a name leads to once the links that may be followed are.
struct Examined {
    enum class Kind { Missing, Own, Foreign, NotRegular, Refused };
    Kind kind = Kind::Missing;
    QString path; // the file itself, past the links
    QString reason; // for Refused, and for a file that cannot be examined
    mode_t mode = 0;
};

Examined examine(const QString &path)
{
    using Kind = Examined::Kind;
    const SaveTarget target = saveTargetOf(path);
    if (target.refused())
        return { Kind::Refused, path, target.refusal, 0 };
    struct stat info { };
    if (::lstat(QFile::encodeName(target.path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return { Kind::Missing, target.path, {}, 0 };
        return { Kind::Refused, target.path, systemErrorText(errno), 0 };
    }
    if (info.st_uid != ::geteuid())
        return { Kind::Foreign, target.path, {}, 0 };
    // A link left here is one whose text could not be read.
    if (!S_ISREG(info.st_mode))
        return { Kind::NotRegular, target.path, {}, 0 };
    return { Kind::Own, target.path, {}, info.st_mode & 07777 };
}

QString foreignFile()
{
    return QStringLiteral("다른 사용자의 파일이라서 쓰지도 읽지도 않습니다");
}

QString notRegular()
{
    return QStringLiteral("일반 파일이 아닙니다");
}

QString aboutSideFile(const QString &path, const QString &reason)
{
    return QStringLiteral("\"%1\": %2").arg(path, reason);
}

void makePrivate(const Examined &file)
{
    if (file.mode != kPrivate && ::chmod(QFile::encodeName(file.path).constData(), kPrivate) != 0)
        throw Error(QStringLiteral("\"%1\"을(를) 사용자만 읽을 수 있게 바꿀 수 없습니다: %2")
                        .arg(file.path, systemErrorText(errno)));
}

// Never follows a link: the name was found empty a moment ago.
bool createPrivately(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivate);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw Error(
            QStringLiteral("\"%1\"을(를) 만들 수 없습니다: %2").arg(path, systemErrorText(errno)));
    }
    ::close(fd);
    return true;
}

void prepareSideFile(const QString &path)
{
    using Kind = Examined::Kind;
    const Examined file = examine(path);
    switch (file.kind) {
    case Kind::Missing:
        return;
    case Kind::Own:
        makePrivate(file);
        return;
    case Kind::NotRegular:
        throw Error(aboutSideFile(file.path, notRegular()));
    case Kind::Foreign:
    case Kind::Refused:
        // Whatever the name leads to is not the user's: the name itself
        // goes, and SQLite makes the file anew beside the history.
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            throw Error(aboutSideFile(path,
                QStringLiteral("다른 사용자의 파일이거나 따라가지 않는 링크인데 지울 수 "
                               "없습니다: %1")
                    .arg(systemErrorText(errno))));
        return;
    }
}

} // namespace

QStringList sideFiles(const QString &databasePath)
{
    return { databasePath + QStringLiteral("-wal"), databasePath + QStringLiteral("-shm"),
        databasePath + QStringLiteral("-journal") };
}

QString prepareToWrite(const QString &path)
{
    using Kind = Examined::Kind;
    Examined file = examine(path);
    // Another program may create the file between the look and the
    // creation; then it is looked at again.
    if (file.kind == Kind::Missing)
        file = createPrivately(file.path) ? Examined { Kind::Own, file.path, {}, kPrivate }
                                          : examine(path);
    switch (file.kind) {
    case Kind::Missing:
        throw Error(systemErrorText(ENOENT));
    case Kind::Refused:
        throw Error(file.reason);
    case Kind::Foreign:
        throw Error(foreignFile());
    case Kind::NotRegular:
        throw Error(notRegular());
    case Kind::Own:
        break;
    }
    makePrivate(file);
    for (const QString &side : sideFiles(file.path))
        prepareSideFile(side);
    return file.path;
}

QString checkToRead(const QString &path)
{
    using Kind = Examined::Kind;
    const Examined file = examine(path);
    switch (file.kind) {
    case Kind::Missing:
        return {};
    case Kind::Refused:
        throw Error(file.reason);
    case Kind::Foreign:
        throw Error(foreignFile());
    case Kind::NotRegular:
        throw Error(notRegular());
    case Kind::Own:
        break;
    }
    for (const QString &side : sideFiles(file.path)) {
        const Examined sideFile = examine(side);
        switch (sideFile.kind) {
        case Kind::Missing:
        case Kind::Own:
            break;
        case Kind::Refused:
            throw Error(aboutSideFile(side, sideFile.reason));
        case Kind::Foreign:
            throw Error(aboutSideFile(side, foreignFile()));
        case Kind::NotRegular:
            throw Error(aboutSideFile(side, notRegular()));
        }
    }
    return file.path;
}

} // namespace pevo::historyfile
