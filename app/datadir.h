#pragma once

#include <QString>

namespace pevo {

// The data folder the desktop entry uses: "pevo" in $XDG_DATA_HOME, or in
// ~/.local/share when that is unset or not an absolute path (a relative one
// is ignored, as the XDG base-directory rules ask).
QString desktopDataDir();

// Makes dir the current folder, creating it first with mode 0700, and its
// missing parents with the same mode, when it does not exist. An existing
// folder is used as it is. Returns what went wrong, or an empty text.
QString enterDataDir(const QString &dir);

// A warning for a data folder that other users may write, or an empty text.
// Anyone could put files there under the names the program reads; saves do
// not follow symbolic links in such a folder.
QString openDataDirWarning(const QString &dir);

} // namespace pevo
