#pragma once

#include <chrono>
#include <cstddef>
#include <httplib.h>

namespace pevo::service {

// An httplib server that no client can hold or fill up: each request must
// arrive whole within a deadline and within a byte budget, request bodies
// are small, and Range headers are ignored, so every answer is the whole
// page once (a server may always ignore Range). httplib itself bounds only
// each single read, so a client that sends a byte a second would hold a
// worker for ever; here the worker is free again after the deadline.
class GuardedServer : public httplib::Server {
public:
    // Only the login form is ever posted.
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;
    // Request line, headers and body together, including a refused body
    // that httplib reads to skip it.
    static constexpr std::size_t kMaxRequestBytes = 256 * 1024;
    // On loopback a request arrives in milliseconds.
    static constexpr std::chrono::milliseconds kRequestDeadline { 3000 };
    static constexpr int kWorkers = 256;

    GuardedServer();

    // Binds to host and port (0: any free port) and returns the port, or -1.
    // httplib listens with a backlog of 5: a burst of connections would make
    // the kernel drop connection attempts, which clients retry only after
    // a second or more. The backlog is widened to the system's limit.
    int bindTo(const char *host, int port);

private:
    // Replaces httplib's connection loop with one whose reads keep to the
    // request's deadline and budget.
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace pevo::service
