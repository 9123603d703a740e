#pragma once

#include <QString>

namespace pevo {

// Opens path for reading and returns its descriptor, or -1 with errno set.
// Only a regular file is accepted, and the open never waits: a FIFO would
// otherwise hold the caller until some writer appears. A directory fails
// with EISDIR, any other file that is not regular with ENXIO, the code the
// system itself gives for a socket.
int openRegularFile(const QString &path);

} // namespace pevo
