#include "platform/atomicwrite.h"

#include "platform/savetarget.h"
#include "platform/systemerror.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pevo {

namespace {

using Step = AtomicWriteResult::Step;

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// A hidden name beside target; the caller tries again while it is taken.
QString besideName(const QString &target, const char *kind)
{
    const qsizetype slash = target.lastIndexOf(u'/');
    return target.left(slash + 1) + u'.' + target.mid(slash + 1) + QLatin1String(kind)
        + QString::number(QRandomGenerator::global()->generate(), 36);
}

bool writeAll(int fd, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// One file of the set on its way to its place.
struct Pending {
    QString target; // the file replaced: the path, or the target of its link
    int fd = -1;
    QString temporary; // empty when the file is written in place
    bool existed = false;
    // The old file, kept under another name until the whole set is in place.
    QString backup;
    // A second name of the old file, which stays in place; otherwise the old
    // file itself was moved aside.
    bool backupIsLink = false;
    bool replaced = false;
};

class PendingSet {
public:
    explicit PendingSet(qsizetype size)
        : m_files(size)
    {
    }
    ~PendingSet()
    {
        for (Pending &file : m_files) {
            if (file.fd >= 0)
                ::close(file.fd);
            if (!file.temporary.isEmpty() && !file.replaced)
                ::unlink(nativeName(file.temporary).constData());
        }
    }
    PendingSet(const PendingSet &) = delete;
    PendingSet &operator=(const PendingSet &) = delete;

    Pending &operator[](qsizetype i) { return m_files[i]; }
    qsizetype size() const { return m_files.size(); }

private:
    QList<Pending> m_files;
};

AtomicWriteResult failure(Step step, int code, qsizetype index)
{
    return { step, systemErrorText(code), index };
}

// Opens the file that will take the target's place, or with the fallback the
// target itself. Nothing visible changes yet.
AtomicWriteResult open(
    Pending &file, const QString &path, qsizetype index, const AtomicWriteOptions &options)
{
    const SaveTarget target = saveTargetOf(path);
    if (target.refused())
        return { Step::Create, target.refusal, index };
    file.target = target.path;

    struct stat old { };
    file.existed = ::stat(nativeName(file.target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = file.existed && !options.ownerOnly ? (old.st_mode & 0777) : 0600;
    // A read-only file stays as it is, as it would if it were written in
    // place, although its folder would let it be replaced.
    if (file.existed
        && ::faccessat(AT_FDCWD, nativeName(file.target).constData(), W_OK, AT_EACCESS) != 0)
        return failure(Step::Create, errno, index);

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = besideName(file.target, ".new-");
        // Created with mode 0600: the content is never readable by others,
        // not even while it is being written.
        file.fd = ::open(nativeName(name).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd >= 0) {
            file.temporary = name;
            break;
        }
        if (errno != EEXIST)
            break;
    }
    if (file.fd < 0) {
        const int code = errno;
        if (code != EACCES || !options.directWriteFallback || !file.existed)
            return failure(Step::Create, code, index);
        // The target is no link: that was checked above, and O_NOFOLLOW
        // keeps it so should one have been swapped in since.
        file.fd = ::open(nativeName(file.target).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (file.fd < 0)
            return failure(Step::Create, errno, index);
        if (options.ownerOnly && ::fchmod(file.fd, 0600) != 0)
            return failure(Step::Create, errno, index);
        return {};
    }
    if (mode != 0600 && ::fchmod(file.fd, mode) != 0)
        return failure(Step::Create, errno, index);
    return {};
}

// A full disk may show only at the sync: both are checked.
bool writeSynced(int fd, const QByteArray &content)
{
    return writeAll(fd, content) && ::fsync(fd) == 0;
}

bool writeInPlace(int fd, const QByteArray &content)
{
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && writeSynced(fd, content);
}

// Keeps the old file under a second name while the new one takes its place.
// Where the file system has no hard links the old file is moved aside.
bool keepOld(Pending &file)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = besideName(file.target, ".old-");
        if (::link(nativeName(file.target).constData(), nativeName(name).constData()) == 0) {
            file.backup = name;
            file.backupIsLink = true;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (::rename(nativeName(file.target).constData(), nativeName(name).constData()) == 0) {
            file.backup = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// Puts back what was there before. Best effort: the caller reports the
// failure that brought it here.
void restore(const Pending &file)
{
    if (!file.backup.isEmpty())
        ::rename(nativeName(file.backup).constData(), nativeName(file.target).constData());
    else if (!file.existed)
        ::unlink(nativeName(file.target).constData());
}

// A rename is on disk only once its folder is. Where the file system cannot
// sync a folder, the renames are in place all the same; nothing is lost by
// going on.
void syncFolder(const QString &folder)
{
    const int fd = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicWriteResult atomicWrite(
    const QString &path, const QByteArray &content, const AtomicWriteOptions &options)
{
    return atomicWriteAll({ { path, content } }, options);
}

AtomicWriteResult atomicWriteAll(const QList<FileContent> &files, const AtomicWriteOptions &options)
{
    PendingSet pending(files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const AtomicWriteResult opened = open(pending[i], files[i].path, i, options);
        if (!opened.ok())
            return opened;
        if (!pending[i].temporary.isEmpty() && !writeSynced(pending[i].fd, files[i].content))
            return failure(Step::Write, errno, i);
    }

    // Every new file is whole on disk: now each takes its place. Files
    // written in place are written here, as late as possible.
    const auto undo = [&pending](qsizetype failed) {
        for (qsizetype j = failed - 1; j >= 0; --j) {
            if (pending[j].replaced)
                restore(pending[j]);
        }
    };
    for (qsizetype i = 0; i < pending.size(); ++i) {
        Pending &file = pending[i];
        if (file.temporary.isEmpty()) {
            if (!writeInPlace(file.fd, files[i].content)) {
                const int code = errno;
                undo(i);
                return failure(Step::Write, code, i);
            }
            continue;
        }
        const bool last = i == pending.size() - 1;
        if (file.existed && !last && !keepOld(file)) {
            const int code = errno;
            undo(i);
            return failure(Step::Replace, code, i);
        }
        if (::rename(nativeName(file.temporary).constData(), nativeName(file.target).constData())
            != 0) {
            const int code = errno;
            if (!file.backup.isEmpty() && !file.backupIsLink)
                restore(file);
            else if (!file.backup.isEmpty())
                ::unlink(nativeName(file.backup).constData());
            undo(i);
            return failure(Step::Replace, code, i);
        }
        file.replaced = true;
    }

    QSet<QString> folders;
    for (qsizetype i = 0; i < pending.size(); ++i) {
        if (!pending[i].backup.isEmpty())
            ::unlink(nativeName(pending[i].backup).constData());
        folders.insert(folderOf(pending[i].target));
    }
    for (const QString &folder : folders)
        syncFolder(folder);
    return {};
}

} // namespace pevo
