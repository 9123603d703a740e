#pragma once

#include <QString>
#include <exception>

namespace pevo {

// The one error type that handlers raise. Its text is what the error box shows.
class Error : public std::exception {
public:
    explicit Error(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends a handler without a message, like a user cancelling: the error box
// ignores it. Raised when a wait is cut short because the window has closed.
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Ends a handler without a message because the user ended its wait.
class Cancelled : public Abort {
public:
    const char *what() const noexcept override { return "Operation cancelled"; }
};

} // namespace pevo
