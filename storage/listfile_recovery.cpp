#include "storage/listfile_recovery.h"

#include "platform/atomicwrite.h"
#include "platform/error.h"
#include "platform/savetarget.h"
#include "platform/systemerror.h"
#include "storage/listfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace pevo {
namespace {

using Kind = SaveLeftover::Kind;

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

// The leftovers of one file of the pair, by kind.
struct Side {
    QString target;
    QList<SaveLeftover> newFiles;
    QList<SaveLeftover> oldFiles;

    explicit Side(const QString &path)
        : target(saveTargetOf(path).path)
    {
        for (const SaveLeftover &leftover : saveLeftoversOf(target))
            (leftover.kind == Kind::New ? newFiles : oldFiles).append(leftover);
    }

    bool exists() const { return QFileInfo::exists(target); }
};

class Recovery {
public:
    Recovery(const QString &friendsPath, const QString &visitedPath)
        : m_friends(friendsPath)
        , m_visited(visitedPath)
    {
    }

    ListFileRecovery run()
    {
        if (m_friends.newFiles.size() > 1 || m_visited.newFiles.size() > 1
            || m_friends.oldFiles.size() > 1 || m_visited.oldFiles.size() > 1)
            rollBackUnstartedSaves();
        if (m_friends.newFiles.size() > 1 || m_visited.newFiles.size() > 1
            || m_friends.oldFiles.size() > 1 || m_visited.oldFiles.size() > 1)
            throw Error(
                QStringLiteral("%1 파일을 저장하다 멈춘 흔적이 여럿이라 어느 것이 마지막인지 알 "
                               "수 없습니다")
                    .arg(m_friends.target));
        recoverOne();
        return m_result;
    }

private:
    static std::optional<SaveLeftover> only(const QList<SaveLeftover> &leftovers)
    {
        return leftovers.isEmpty() ? std::nullopt : std::optional(leftovers.first());
    }

    // The friend file is replaced first: while its new file is still there,
    // nothing of that save has taken its place.
    void rollBackUnstartedSaves()
    {
        const QList<SaveLeftover> unstarted = m_friends.newFiles;
        for (const SaveLeftover &friendsNew : unstarted) {
            const auto ofSave
                = [&](const SaveLeftover &leftover) { return leftover.token == friendsNew.token; };
            rollBack(friendsNew, take(m_visited.newFiles, ofSave), take(m_friends.oldFiles, ofSave),
                take(m_visited.oldFiles, ofSave));
            m_friends.newFiles.removeIf(ofSave);
        }
    }

    template <typename Pred>
    static std::optional<SaveLeftover> take(QList<SaveLeftover> &leftovers, Pred of)
    {
        for (qsizetype i = 0; i < leftovers.size(); ++i) {
            if (of(leftovers[i]))
                return leftovers.takeAt(i);
        }
        return std::nullopt;
    }

    // What is left is at most one save's story, read from its files alone:
    // a save of the version before shared no name between them.
    void recoverOne()
    {
        const std::optional<SaveLeftover> friendsNew = only(m_friends.newFiles);
        const std::optional<SaveLeftover> visitedNew = only(m_visited.newFiles);
        const std::optional<SaveLeftover> friendsOld = only(m_friends.oldFiles);
        const std::optional<SaveLeftover> visitedOld = only(m_visited.oldFiles);
        if (friendsNew) {
            rollBack(*friendsNew, visitedNew, friendsOld, visitedOld);
        } else if (visitedNew) {
            // The friend file was replaced, so the visited file is whole,
            // unless it was written in place beside a folder it could not
            // be written in; then it is checked before it is trusted.
            if (readsAsListFile(visitedNew->path)) {
                putInPlace(*visitedNew, m_visited.target);
                finish(friendsOld, m_friends.target);
                finish(visitedOld, m_visited.target);
                m_result.outcome = ListFileRecovery::Outcome::Finished;
            } else {
                if (friendsOld)
                    putInPlace(*friendsOld, m_friends.target);
                remove(*visitedNew);
                restoreOrRemove(visitedOld, m_visited.target);
                m_result.outcome = ListFileRecovery::Outcome::RolledBack;
            }
        } else if (friendsOld || visitedOld) {
            finish(friendsOld, m_friends.target);
            finish(visitedOld, m_visited.target);
            m_result.outcome = ListFileRecovery::Outcome::Finished;
        }
    }

    void rollBack(const SaveLeftover &friendsNew, const std::optional<SaveLeftover> &visitedNew,
        const std::optional<SaveLeftover> &friendsOld,
        const std::optional<SaveLeftover> &visitedOld)
    {
        restoreOrRemove(friendsOld, m_friends.target);
        restoreOrRemove(visitedOld, m_visited.target);
        remove(friendsNew);
        if (visitedNew)
            remove(*visitedNew);
        m_result.outcome = ListFileRecovery::Outcome::RolledBack;
    }

    static bool readsAsListFile(const QString &path)
    {
        ListDescription list;
        try {
            LoadListFile(list, path, [](const QByteArray &) { return false; });
        } catch (const Error &) {
            return false;
        }
        return true;
    }

    // An old file is a second name of the one in place, or, where the file
    // system has no hard links, the file itself moved aside.
    void restoreOrRemove(const std::optional<SaveLeftover> &old, const QString &target)
    {
        if (!old)
            return;
        if (QFileInfo::exists(target))
            remove(*old);
        else
            putInPlace(*old, target);
    }

    // Both files of the save are in place; the old one has no further use,
    // unless something has taken the file it stood for away meanwhile.
    void finish(const std::optional<SaveLeftover> &old, const QString &target)
    {
        if (!old)
            return;
        if (!QFileInfo::exists(target))
            throw Error(QStringLiteral("%1 파일이 없어서 저장하다 남은 %2 파일을 그대로 둡니다")
                            .arg(target, old->path));
        remove(*old);
    }

    static void putInPlace(const SaveLeftover &leftover, const QString &target)
    {
        if (::rename(nativeName(leftover.path).constData(), nativeName(target).constData()) != 0)
            throw Error(QStringLiteral("저장하다 남은 %1 파일을 %2 자리에 둘 수 없습니다: %3")
                            .arg(leftover.path, target, systemErrorText(errno)));
        syncFolderOf(target);
    }

    void remove(const SaveLeftover &leftover)
    {
        if (::unlink(nativeName(leftover.path).constData()) != 0 && errno != ENOENT)
            throw Error(QStringLiteral("저장하다 남은 %1 파일을 지울 수 없습니다: %2")
                            .arg(leftover.path, systemErrorText(errno)));
        m_result.removed.append(leftover.path);
    }

    // The pair in place must be on disk before anything else is removed.
    static void syncFolderOf(const QString &path)
    {
        const int fd = ::open(nativeName(QFileInfo(path).absolutePath()).constData(),
            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        ::fsync(fd);
        ::close(fd);
    }

    Side m_friends;
    Side m_visited;
    ListFileRecovery m_result;
};

} // namespace

ListFileRecovery recoverListFilePair(const QString &friendsPath, const QString &visitedPath)
{
    return Recovery(friendsPath, visitedPath).run();
}

} // namespace pevo
