#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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
// when they are new). Only a power loss in the middle of the renames can
// leave some replaced and some not.
AtomicWriteResult atomicWriteAll(
    const QList<FileContent> &files, const AtomicWriteOptions &options = {});

} // namespace pevo
