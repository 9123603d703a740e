#pragma once

#include <QString>
#include <QStringList>

// The history file and the files SQLite keeps beside it follow the list
// files' rule: a regular file of the user's own, a link only when it is the
// user's own in a folder closed to others (see saveTargetOf). The history
// tells who the user visited and when, so whatever is written is the user's
// alone.
namespace pevo::historyfile {

// The files SQLite keeps beside the database at path: its write-ahead log,
// its shared memory and its rollback journal.
QStringList sideFiles(const QString &databasePath);

// Readies the history at path for writing and returns the file SQLite is to
// open: path, or the target of the user's own link. A missing file is
// created with mode 0600; the user's own file and side files are made 0600.
// A side file that is another user's, or a link that may not be followed, is
// removed, so that SQLite makes it anew, privately. Throws Error with the
// reason when the history may not be used: a link that may not be
// followed, another user's file, one that is no regular file.
QString prepareToWrite(const QString &path);

// The same checks for reading, changing nothing. Returns the file to open,
// or an empty text when there is no history.
QString checkToRead(const QString &path);

} // namespace pevo::historyfile
