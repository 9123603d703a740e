#pragma once

#include "service/standinprocess.h"
#include "site/endpoints.h"

#include <QString>
#include <optional>

namespace pevo {

// The stand-in service started for one run of the program and stopped with
// it, so that a build against the stand-in opens a working program from
// the desktop menu.
class StandIn {
public:
    struct Ports {
        int portal;
        int miniHome;
    };

    StandIn() = default;
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;
    // Stops the stand-in if this object started it.
    ~StandIn() = default;

    // The ports when both endpoints are plain http on loopback with an
    // explicit port, as the stand-in serves them; otherwise none.
    static std::optional<Ports> portsOf(const Endpoints &endpoints);
    // Whether something accepts connections on 127.0.0.1 at port.
    static bool listening(int port);
    // The installed stand-in beside the program, or the one of the build
    // tree; empty when there is none.
    static QString findProgram();
    // The members file installed with it; empty: the stand-in's own default.
    static QString findMembers();

    // Starts program on the endpoints' ports when they are the stand-in's
    // and nothing listens on either yet, and waits until it listens.
    // Returns what it did or why not, for the user.
    QString start(const Endpoints &endpoints, const QString &program, const QString &members);
    bool isRunning() const { return m_process.isRunning(); }
    qint64 processId() const { return m_process.processId(); }

private:
    StandInProcess m_process;
};

} // namespace pevo
