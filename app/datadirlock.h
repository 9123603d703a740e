#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace pevo {

// One running program per data folder: two would each write their own
// lists over the other's. The lock is a file in the folder (kFileName),
// held for the whole run; the lock of a process that has ended without
// removing it is taken over. Reading the history (--export-history) takes
// no lock.
class DataDirLock {
public:
    static constexpr char kFileName[] = "peVO.lock";

    enum class Result {
        Taken,
        InUse, // another running program holds it
        NotTaken, // the folder refuses the lock file
    };

    // Tries to take the lock of folder at once; message says what is wrong
    // when it is not Taken.
    Result take(const QString &folder);
    const QString &message() const { return m_message; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_message;
};

} // namespace pevo
