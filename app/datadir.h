#pragma once

#include <QString>

namespace pevo {

// The data folder the desktop entry uses: "pevo" in $XDG_DATA_HOME (by
// default ~/.local/share).
QString desktopDataDir();

// Makes dir the current folder, creating it first with mode 0700 (and its
// missing parents as usual) when it does not exist. An existing folder is
// used as it is. Returns what went wrong, or an empty text.
QString enterDataDir(const QString &dir);

} // namespace pevo
