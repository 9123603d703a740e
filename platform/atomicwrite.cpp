#include "platform/atomicwrite.h"

#include "platform/systemerror.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace pevo {

namespace {

using Step = AtomicWriteResult::Step;

// errno when the failing call set one, else Qt's own wording.
QString reasonFor(int code, const QSaveFile &file)
{
    return code != 0 ? systemErrorText(code) : file.errorString();
}

} // namespace

AtomicWriteResult atomicWrite(
    const QString &path, const QByteArray &content, const AtomicWriteOptions &options)
{
    const QFileInfo target(path);
    // QSaveFile words this case its own way; the caller wants the system's text.
    if (target.isDir())
        return { Step::Create, systemErrorText(EISDIR) };
    const bool isNew = !target.exists();

    QSaveFile file(path);
    file.setDirectWriteFallback(options.directWriteFallback);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return { Step::Create, reasonFor(errno, file) };
    // The temporary file starts with the old file's mode; set before any
    // byte is written, so the content is never readable by others.
    if ((isNew || options.ownerOnly)
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return { Step::Create, file.errorString() };
    }

    // commit() passes over a flush that fails when it closes the file, and a
    // full disk may show only at the sync: both are checked before the rename.
    errno = 0;
    if (file.write(content) != content.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const int code = errno;
        file.cancelWriting();
        return { Step::Write, reasonFor(code, file) };
    }
    // All that can fail now is putting the new file in place, for instance
    // under a name the file system cannot hold.
    if (!file.commit())
        return { Step::Replace, file.errorString() };
    return {};
}

} // namespace pevo
