#pragma once

#include <QString>
#include <QStringList>

namespace pevo {

// What recoverListFilePair did with the files a killed pair save left.
struct ListFileRecovery {
    enum class Outcome {
        Nothing, // no save of this pair was left unfinished
        Finished, // the pair saved last is in place
        RolledBack, // the pair saved before it is in place
    };
    Outcome outcome = Outcome::Nothing;
    QStringList removed; // the leftovers removed, full paths
};

// Brings a member's list files back to a pair saved together after a save
// that was killed between its steps (see SaveListFilePair and SaveLeftover):
// a save killed before the friend file was replaced is rolled back, one
// killed after it is finished with the visited file it had written whole,
// and the hidden leftovers of the save are removed. Leftovers of other files
// are left alone. Call it before the pair is read. Raises pevo::Error naming
// the file and the reason when a leftover cannot be put in place or
// removed, or when the leftovers of two unfinished saves leave no way to
// tell which one was the last; a pair that was whole on disk stays as it is.
ListFileRecovery recoverListFilePair(const QString &friendsPath, const QString &visitedPath);

} // namespace pevo
