#pragma once

class QSqlDatabase;

namespace pevo::historyschema {

// The schema version this build writes. A file keeps its version in
// PRAGMA user_version; 0 is a new, empty file.
int currentVersion();

// Brings an open history from version `from` up to currentVersion(), one
// step per version, each with its new user_version in one transaction: a
// failed step leaves the file at the version before it. Throws Error.
void migrate(QSqlDatabase &db, int from);

} // namespace pevo::historyschema
