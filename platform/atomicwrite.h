#pragma once

#include <QByteArray>
#include <QString>

namespace pevo {

struct AtomicWriteOptions {
    // Leave the file readable and writable by its owner only, whatever mode
    // it had before. Otherwise an existing file keeps its mode.
    bool ownerOnly = false;
    // Write the existing file in place when its folder refuses the temporary
    // file beside it. The old content is then lost if the write fails.
    bool directWriteFallback = false;
};

// Where a write stopped, so that each caller words its own message.
struct AtomicWriteResult {
    enum class Step { Done, Create, Write, Replace };

    Step failedAt = Step::Done;
    QString reason; // the system's text for the failure

    bool ok() const { return failedAt == Step::Done; }
};

// Replaces the file at path with content: every write is checked, and the
// new content is flushed and synced to disk before it takes the old one's
// place, so a failure or a crash leaves the old file whole. A new file is
// readable by its owner only. Through a symbolic link the link's target is
// replaced and the link stays.
AtomicWriteResult atomicWrite(
    const QString &path, const QByteArray &content, const AtomicWriteOptions &options = {});

} // namespace pevo
