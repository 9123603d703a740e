#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace pevo {

struct AtomicWriteOptions {
    // Leave the file readable and writable by its owner only, whatever mode
    // it had before. Otherwise an existing file keeps its mode.
    bool ownerOnly = false;
    // Write an existing file in place when its folder refuses the temporary
    // file beside it (no write access to the folder). The old content is
    // then lost if the write fails, and a set of files is no longer
    // replaced as one.
    bool directWriteFallback = false;
};

// Where a write stopped, so that each caller words its own message.
struct AtomicWriteResult {
    enum class Step { Done, Create, Write, Replace };

    Step failedAt = Step::Done;
    QString reason; // the system's text for the failure
    qsizetype failedFile = 0; // of a set, the index of the file that failed

    bool ok() const { return failedAt == Step::Done; }
};

struct FileContent {
    QString path;
    QByteArray content;
};

// Replaces the file at path with content: every write is checked, and the
// new content is flushed and synced to disk before it takes the old one's
// place, and the folder is synced after, so a failure or a crash leaves the
// old file whole. A new file is readable by its owner only. Through a
// symbolic link of the user's own the link's target is replaced and the
// link stays; any other link refuses the write at Step::Create (see
// saveTargetOf).
AtomicWriteResult atomicWrite(
    const QString &path, const QByteArray &content, const AtomicWriteOptions &options = {});

// The same for a set of files replaced as one: every new file is written
// whole before any takes its place, and if one cannot take its place the
// files already replaced get their old content back (or are removed again
// when they are new). They take their places in the order given, so a
// process killed in the middle of the renames leaves the story in hidden
// files beside the targets (see SaveLeftover), for the next start to finish
// or roll back.
AtomicWriteResult atomicWriteAll(
    const QList<FileContent> &files, const AtomicWriteOptions &options = {});

// What a save leaves beside a file while it is under way, and for good when
// the process is killed: ".<name>.new-<token>", the new content, and for
// every file of a set but the last one that existed, ".<name>.old-<token>",
// a second name of the old file (or the old file itself, moved aside, where
// the file system has no hard links) while the set takes its place. The
// files of one set share the token. A ".new-" file is whole once any file
// of its set has an ".old-" one.
struct SaveLeftover {
    enum class Kind { New, Old };
    Kind kind;
    QString path;
    QString token;
};

// The leftovers beside target (the file a save replaces, see saveTargetOf):
// regular files of the user's own with a well-formed token; nothing else is
// ever taken for one.
QList<SaveLeftover> saveLeftoversOf(const QString &target);

// For tests: called before each change a save makes on disk (a temporary
// file created or written, an old file kept, a file replaced, a kept file
// removed), so that a test can stop the save at any step. Returns the
// probe it replaces.
using AtomicWriteProbe = std::function<void()>;
AtomicWriteProbe setAtomicWriteProbe(AtomicWriteProbe probe);

} // namespace pevo
