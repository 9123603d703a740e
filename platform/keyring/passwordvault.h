#pragma once

#include <QString>
#include <chrono>

namespace QKeychain {
class Job;
}

namespace pevo {

// The session's keyring (a Secret Service such as GNOME Keyring, or KWallet)
// through QtKeychain, asked synchronously. Each call waits for the answer at
// most its time limit, so a missing or hung keyring never holds the window's
// start or close; after a call that got no answer, later ones give up at once
// until that answer has come. Needs the application object.
class PasswordVault {
public:
    // The program's name: what the keyring shows the passwords under, one
    // per login ID.
    static inline const QString kService = QStringLiteral("PEvo");
    // Long enough for a keyring to start on demand, short enough that a
    // closing window does not seem to hang.
    static constexpr std::chrono::milliseconds kTimeLimit { 10000 };

    struct Answer {
        enum class Status {
            Done, // the keyring did it; a read found password
            NotFound, // the keyring answered that it holds nothing for the ID
            Unavailable, // no keyring answered, or it refused: see why
        };
        Status status = Status::Unavailable;
        QString password;
        // For Unavailable: why, in one line for the user.
        QString why;
    };

    explicit PasswordVault(
        QString service = kService, std::chrono::milliseconds timeLimit = kTimeLimit);

    Answer read(const QString &loginId);
    Answer store(const QString &loginId, const QString &password);
    // Removing what is not there is NotFound or Done, as the keyring says.
    Answer erase(const QString &loginId);

private:
    Answer run(QKeychain::Job *job);

    QString m_service;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace pevo
