#include "one_row_list_file.h"
#include "platform/atomicwrite.h"
#include "platform/error.h"
#include "printers.h"
#include "storage/listfile.h"
#include "storage/listfile_recovery.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

using namespace listfile_test;
using pevo::ListDescription;
using pevo::ListFileRecovery;
using Outcome = pevo::ListFileRecovery::Outcome;

namespace {

const QString kFriends = QStringLiteral("peVO1.dat");
const QString kVisited = QStringLiteral("peVO1_visited.dat");
const QByteArray kMissing = "<missing>";

ListDescription withRows(ListDescription list, int count)
{
    list.rows.clear();
    for (int i = 0; i < count; ++i)
        list.rows.append(
            { "friend " + QByteArray::number(i), { QByteArray::number(10000000 + i) } });
    return list;
}

QByteArray bytesOf(const ListDescription &list)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    pevo::writeListStream(list, &buffer);
    return buffer.data();
}

struct Pair {
    QByteArray friends;
    QByteArray visited;

    friend bool operator==(const Pair &, const Pair &) = default;
};

void PrintTo(const Pair &pair, std::ostream *out)
{
    *out << pair.friends.size() << " + " << pair.visited.size() << " bytes";
}

// The pair saved before and the pair being saved, each read back whole.
const ListDescription kOldFriends = withRows(friendList(), 3);
const ListDescription kOldVisited = withRows(visitedList(), 1);
const ListDescription kNewFriends = withRows(friendList(), 2);
const ListDescription kNewVisited = withRows(visitedList(), 2);

class PairFolder : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QByteArray contents(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : kMissing;
    }

    Pair onDisk() const { return { contents(kFriends), contents(kVisited) }; }

    void put(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QStringList files() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    void clear() const
    {
        for (const QString &name : files())
            QFile::remove(path(name));
    }

    void savePair(const ListDescription &friends, const ListDescription &visited) const
    {
        pevo::SaveListFilePair(friends, path(kFriends), visited, path(kVisited));
    }

    ListFileRecovery recover() const
    {
        return pevo::recoverListFilePair(path(kFriends), path(kVisited));
    }

    // Saves the new pair in a child process killed before the save's step
    // number `step`; false when the save ended before that step.
    bool saveKilledAt(int step) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            int steps = 0;
            pevo::setAtomicWriteProbe([&steps, step] {
                if (steps++ == step)
                    ::kill(::getpid(), SIGKILL);
            });
            try {
                savePair(kNewFriends, kNewVisited);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status))
            return WTERMSIG(status) == SIGKILL;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        return false;
    }

private:
    QTemporaryDir m_dir;
};

class KilledPairSave : public PairFolder, public testing::WithParamInterface<bool> { };

// Whichever step the save is killed at, what recovery leaves is the pair
// saved before or the new pair, never one file of each, and no leftover;
// from the friend file's replacement on, it is the new pair.
TEST_P(KilledPairSave, RecoveryLeavesOnePairWholeAndNoLeftover)
{
    const bool oldPairSaved = GetParam();
    const Pair oldPair = oldPairSaved ? Pair { bytesOf(kOldFriends), bytesOf(kOldVisited) }
                                      : Pair { kMissing, kMissing };
    const Pair newPair { bytesOf(kNewFriends), bytesOf(kNewVisited) };

    bool replacedOnce = false;
    int step = 0;
    for (;; ++step) {
        SCOPED_TRACE(testing::Message() << "killed before step " << step);
        clear();
        if (oldPairSaved)
            savePair(kOldFriends, kOldVisited);
        put(QStringLiteral("peVO2_visited.dat"), "another member's");
        if (!saveKilledAt(step))
            break;
        const Pair killed = onDisk();

        const ListFileRecovery recovery = recover();

        const Pair after = onDisk();
        EXPECT_TRUE(after == oldPair || after == newPair);
        // Once the new friend file is in place, its visited file follows.
        if (killed.friends == newPair.friends)
            replacedOnce = true;
        if (replacedOnce) {
            EXPECT_EQ(after, newPair);
        }
        if (after == newPair && killed != newPair) {
            EXPECT_EQ(recovery.outcome, Outcome::Finished);
        }
        QStringList expectedFiles { QStringLiteral("peVO2_visited.dat") };
        if (after.friends != kMissing)
            expectedFiles << kFriends;
        if (after.visited != kMissing)
            expectedFiles << kVisited;
        expectedFiles.sort();
        EXPECT_EQ(files(), expectedFiles);
        for (const QString &removed : recovery.removed)
            EXPECT_TRUE(removed.startsWith(path(QStringLiteral(".peVO1"))))
                << removed.toStdString();
        EXPECT_EQ(recover().outcome, Outcome::Nothing) << "a second recovery finds nothing";
    }
    EXPECT_TRUE(replacedOnce) << "the save was never killed between its renames";
    EXPECT_GE(step, 6) << "the save has fewer steps than a pair save takes";
    EXPECT_EQ(onDisk(), newPair);
    EXPECT_EQ(recover().outcome, Outcome::Nothing);
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledPairSave, testing::Bool(),
    [](const auto &info) { return info.param ? "OverAPairSavedBefore" : "FirstPair"; });

// Scenes a save may leave, by file name; "old" and "new" name the content.
struct Scene {
    const char *name;
    QList<std::pair<const char *, const char *>> files;
    Outcome outcome;
    const char *friends; // "old", "new" or "missing" after recovery
    const char *visited;
    QStringList kept; // files beside the pair that stay
};

void PrintTo(const Scene &scene, std::ostream *out)
{
    *out << scene.name;
}

class LeftoverScene : public PairFolder, public testing::WithParamInterface<Scene> {
protected:
    static QByteArray content(const char *which, bool friends)
    {
        const QByteArray kind = which;
        if (kind == "old")
            return bytesOf(friends ? kOldFriends : kOldVisited);
        if (kind == "new")
            return bytesOf(friends ? kNewFriends : kNewVisited);
        if (kind == "cut")
            return bytesOf(friends ? kNewFriends : kNewVisited).left(40);
        return kind;
    }
};

TEST_P(LeftoverScene, IsFinishedOrRolledBackAsItsFilesTell)
{
    const Scene &scene = GetParam();
    for (const auto &[name, which] : scene.files) {
        const QString file = QString::fromLatin1(name);
        put(file, content(which, !file.contains(QLatin1String("visited"))));
    }
    const ListFileRecovery recovery = recover();
    EXPECT_EQ(recovery.outcome, scene.outcome);
    const auto expected = [&](const char *which, bool friends) {
        return QByteArray(which) == "missing" ? kMissing : content(which, friends);
    };
    EXPECT_EQ(contents(kFriends), expected(scene.friends, true));
    EXPECT_EQ(contents(kVisited), expected(scene.visited, false));
    QStringList left = files();
    left.removeAll(kFriends);
    left.removeAll(kVisited);
    EXPECT_EQ(left, scene.kept);
}

INSTANTIATE_TEST_SUITE_P(Scenes, LeftoverScene,
    testing::Values(
        Scene { "NoLeftovers", { { "peVO1.dat", "old" }, { "peVO1_visited.dat", "old" } },
            Outcome::Nothing, "old", "old", {} },
        // The version before gave each file of a save a name of its own.
        Scene { "EarlierVersionKilledBetweenTheRenames",
            { { "peVO1.dat", "new" }, { ".peVO1.dat.old-k3x", "old" },
                { "peVO1_visited.dat", "old" }, { ".peVO1_visited.dat.new-9az", "new" } },
            Outcome::Finished, "new", "new", {} },
        Scene { "EarlierVersionKilledWhileWriting",
            { { "peVO1.dat", "old" }, { ".peVO1.dat.new-k3x", "new" },
                { "peVO1_visited.dat", "old" }, { ".peVO1_visited.dat.new-9az", "cut" } },
            Outcome::RolledBack, "old", "old", {} },
        Scene { "OldFileMovedAsideWithoutHardLinks",
            { { ".peVO1.dat.old-k3x", "old" }, { ".peVO1.dat.new-k3x", "new" },
                { "peVO1_visited.dat", "old" }, { ".peVO1_visited.dat.new-k3x", "new" } },
            Outcome::RolledBack, "old", "old", {} },
        Scene { "KilledBeforeTheOldFileWasRemoved",
            { { "peVO1.dat", "new" }, { ".peVO1.dat.old-k3x", "old" },
                { "peVO1_visited.dat", "new" } },
            Outcome::Finished, "new", "new", {} },
        // Only a whole list file ever takes the visited file's place.
        Scene { "VisitedFileCutShort",
            { { "peVO1.dat", "new" }, { ".peVO1.dat.old-k3x", "old" },
                { "peVO1_visited.dat", "old" }, { ".peVO1_visited.dat.new-k3x", "cut" } },
            Outcome::RolledBack, "old", "old", {} },
        // A save of one unfinished before another began that never got
        // as far as a rename.
        Scene { "TwoSavesTheLaterOneUnstarted",
            { { "peVO1.dat", "new" }, { ".peVO1.dat.old-aaa", "old" },
                { "peVO1_visited.dat", "old" }, { ".peVO1_visited.dat.new-aaa", "new" },
                { ".peVO1.dat.new-bbb", "old" }, { ".peVO1_visited.dat.new-bbb", "cut" } },
            Outcome::Finished, "new", "new", {} },
        Scene { "OtherFilesAreLeftAlone",
            { { "peVO1.dat", "old" }, { "peVO1_visited.dat", "old" },
                { ".peVO12.dat.new-k3x", "new" }, { ".peVO2_visited.dat.new-k3x", "new" },
                { ".peVO1.dat.new-", "new" }, { ".peVO1.dat.new-K3X", "new" },
                { ".peVO1.dat.bak", "new" }, { "peVO1.dat.unreadable-20261215-210300", "new" },
                { ".peVO.ini.new-k3x", "x" } },
            Outcome::Nothing, "old", "old",
            { ".peVO.ini.new-k3x", ".peVO1.dat.bak", ".peVO1.dat.new-", ".peVO1.dat.new-K3X",
                ".peVO12.dat.new-k3x", ".peVO2_visited.dat.new-k3x",
                "peVO1.dat.unreadable-20261215-210300" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PairFolder, ALinkNamedLikeALeftoverIsNotOne)
{
    put(kFriends, bytesOf(kNewFriends));
    put(kVisited, bytesOf(kOldVisited));
    put(QStringLiteral("elsewhere"), bytesOf(kNewVisited));
    ASSERT_EQ(
        ::symlink("elsewhere", QFile::encodeName(path(".peVO1_visited.dat.new-k3x")).constData()),
        0);
    EXPECT_EQ(recover().outcome, Outcome::Nothing);
    EXPECT_EQ(contents(kVisited), bytesOf(kOldVisited));
    EXPECT_TRUE(QFileInfo(path(".peVO1_visited.dat.new-k3x")).isSymLink());
}

// Two saves past their first rename: which one was the last cannot be
// told, and nothing is touched.
TEST_F(PairFolder, TwoUnfinishedSavesAreReportedAndLeftAsTheyAre)
{
    put(kFriends, bytesOf(kNewFriends));
    put(kVisited, bytesOf(kOldVisited));
    put(QStringLiteral(".peVO1_visited.dat.new-aaa"), bytesOf(kNewVisited));
    put(QStringLiteral(".peVO1_visited.dat.new-bbb"), bytesOf(kOldVisited));
    const QStringList before = files();
    try {
        recover();
        FAIL() << "no error";
    } catch (const pevo::Error &error) {
        EXPECT_TRUE(error.message().contains(path(kFriends))) << error.message().toStdString();
    }
    EXPECT_EQ(files(), before);
}

} // namespace
