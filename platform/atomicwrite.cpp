#include "platform/atomicwrite.h"

#include "platform/pathparts.h"
#include "platform/savetarget.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pevo {

namespace {

using Step = AtomicWriteResult::Step;

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

constexpr char kNewKind[] = ".new-";
constexpr char kOldKind[] = ".old-";

AtomicWriteProbe &probe()
{
    static AtomicWriteProbe current;
    return current;
}

void step()
{
    if (probe())
        probe()();
}

// A hidden name beside target (see SaveLeftover).
QString besideName(const QString &target, const char *kind, const QString &token)
{
    const qsizetype slash = target.lastIndexOf(u'/');
    return target.left(slash + 1) + u'.' + target.mid(slash + 1) + QLatin1String(kind) + token;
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
    mode_t mode = 0600; // of the new file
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

// Finds the file a save replaces and whether it may. Nothing changes yet.
AtomicWriteResult resolve(
    Pending &file, const QString &path, qsizetype index, const AtomicWriteOptions &options)
{
    const SaveTarget target = saveTargetOf(path);
    if (target.refused())
        return { Step::Create, target.refusal, index };
    file.target = target.path;

    struct stat old { };
    file.existed = ::stat(nativeName(file.target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    file.mode = file.existed && !options.ownerOnly ? (old.st_mode & 0777) : 0600;
    // A read-only file stays as it is, as it would if it were written in
    // place, although its folder would let it be replaced.
    if (file.existed
        && ::faccessat(AT_FDCWD, nativeName(file.target).constData(), W_OK, AT_EACCESS) != 0)
        return failure(Step::Create, errno, index);
    return {};
}

bool taken(const QString &path)
{
    struct stat info { };
    return ::lstat(nativeName(path).constData(), &info) == 0 || errno != ENOENT;
}

// One token for the whole set, free beside every file of it, so that what a
// killed save leaves tells which files belong together.
QString freeToken(PendingSet &pending)
{
    QString token;
    for (int attempt = 0; attempt < 100; ++attempt) {
        token = QString::number(QRandomGenerator::global()->generate(), 36);
        bool free = true;
        for (qsizetype i = 0; i < pending.size() && free; ++i) {
            free = !taken(besideName(pending[i].target, kNewKind, token))
                && !taken(besideName(pending[i].target, kOldKind, token));
        }
        if (free)
            break;
    }
    return token;
}

// Opens the file that will take the target's place, or with the fallback the
// target itself. Nothing visible changes yet.
AtomicWriteResult open(
    Pending &file, const QString &token, qsizetype index, const AtomicWriteOptions &options)
{
    const QString name = besideName(file.target, kNewKind, token);
    step();
    // Created with mode 0600: the content is never readable by others, not
    // even while it is being written.
    file.fd = ::open(
        nativeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file.fd >= 0)
        file.temporary = name;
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
    if (file.mode != 0600 && ::fchmod(file.fd, file.mode) != 0)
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
bool keepOld(Pending &file, const QString &token)
{
    const QString name = besideName(file.target, kOldKind, token);
    step();
    if (::link(nativeName(file.target).constData(), nativeName(name).constData()) == 0) {
        file.backup = name;
        file.backupIsLink = true;
        return true;
    }
    // The name was free when the token was chosen: one that is taken now
    // is never replaced.
    if (errno == EEXIST || taken(name))
        return false;
    if (::rename(nativeName(file.target).constData(), nativeName(name).constData()) != 0)
        return false;
    file.backup = name;
    return true;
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
        const AtomicWriteResult resolved = resolve(pending[i], files[i].path, i, options);
        if (!resolved.ok())
            return resolved;
    }
    const QString token = freeToken(pending);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const AtomicWriteResult opened = open(pending[i], token, i, options);
        if (!opened.ok())
            return opened;
        if (pending[i].temporary.isEmpty())
            continue;
        step();
        if (!writeSynced(pending[i].fd, files[i].content))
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
            step();
            if (!writeInPlace(file.fd, files[i].content)) {
                const int code = errno;
                undo(i);
                return failure(Step::Write, code, i);
            }
            continue;
        }
        const bool last = i == pending.size() - 1;
        if (file.existed && !last && !keepOld(file, token)) {
            const int code = errno;
            undo(i);
            return failure(Step::Replace, code, i);
        }
        step();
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
        if (!pending[i].backup.isEmpty()) {
            step();
            ::unlink(nativeName(pending[i].backup).constData());
        }
        folders.insert(folderOf(pending[i].target));
    }
    for (const QString &folder : folders)
        syncFolder(folder);
    return {};
}

QList<SaveLeftover> saveLeftoversOf(const QString &target)
{
    static const QRegularExpression token(QStringLiteral("^[0-9a-z]+$"));
    const qsizetype slash = target.lastIndexOf(u'/');
    const QString folder = folderOf(target);
    const QString name = u'.' + target.mid(slash + 1);
    QList<SaveLeftover> leftovers;
    const QStringList entries
        = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &entry : entries) {
        if (!entry.startsWith(name))
            continue;
        const QStringView rest = QStringView(entry).mid(name.size());
        SaveLeftover leftover;
        if (rest.startsWith(QLatin1String(kNewKind)))
            leftover.kind = SaveLeftover::Kind::New;
        else if (rest.startsWith(QLatin1String(kOldKind)))
            leftover.kind = SaveLeftover::Kind::Old;
        else
            continue;
        leftover.token = rest.mid(qsizetype(sizeof kNewKind) - 1).toString();
        leftover.path = target.left(slash + 1) + entry;
        struct stat info { };
        if (!token.match(leftover.token).hasMatch()
            || ::lstat(nativeName(leftover.path).constData(), &info) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        leftovers.append(leftover);
    }
    return leftovers;
}

AtomicWriteProbe setAtomicWriteProbe(AtomicWriteProbe replacement)
{
    return std::exchange(probe(), std::move(replacement));
}

} // namespace pevo
