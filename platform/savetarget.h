#pragma once

#include <QString>

namespace pevo {

// Where a save to a data file goes. A symbolic link is written through only
// when it is the user's own: the link belongs to the user and its folder
// cannot be written by other users (the folder's "other" write bit). Where
// others may write, a link could have been placed, or swapped in, to make
// the program overwrite a file of their choosing. A group-writable folder
// counts as the user's own: on Debian each user has a group of their own.
struct SaveTarget {
    QString path; // the file that is replaced: path itself or the link's target
    QString refusal; // why the save is refused; empty when it may go ahead

    bool refused() const { return !refusal.isEmpty(); }
};

// Follows path through the user's own links (at most 40, as the kernel
// does) to the file a save replaces. A missing file, or one that cannot be
// examined, is its own target: the save then fails with the system's reason.
SaveTarget saveTargetOf(const QString &path);

// True when folder carries the "other" write bit, sticky or not: other
// users may place files and links in it, even where they cannot remove the
// user's own. Links in such a folder are refused, and a data folder like it
// is reported at start. False when folder cannot be examined.
bool isWritableByOthers(const QString &folder);

} // namespace pevo
