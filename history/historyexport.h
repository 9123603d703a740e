#pragma once

#include <QString>

namespace pevo {

// Writes the visit history kept in folder as CSV (historycsv.h) to target:
// a file, replaced only once it is whole (a new one readable by its owner
// only: it tells who the user visited), or "-" for standard output. A
// folder without a history gives the header line alone and no history file.
// Throws Error naming the file that failed.
void exportHistory(const QString &folder, const QString &target);

} // namespace pevo
