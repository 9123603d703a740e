#include "service/guardedserver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace pevo::service {

namespace {

using Clock = std::chrono::steady_clock;

// Waits in short steps, so that a server that stops is noticed at once.
constexpr int kPollStepMs = 50;

bool waitFor(int socket, short events, int timeoutMs)
{
    pollfd fd { socket, events, 0 };
    int result;
    do {
        result = ::poll(&fd, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

int millisecondsOf(time_t sec, time_t usec)
{
    return static_cast<int>(sec * 1000 + usec / 1000);
}

void addressOf(int socket, bool peer, std::string &ip, int &port)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    const int result = peer
        ? ::getpeername(socket, reinterpret_cast<sockaddr *>(&address), &length)
        : ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    if (result != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// The connection as httplib's request parser reads and writes it. Reads are
// buffered, as the parser asks for a byte at a time, and stop at the
// request's deadline or budget, whatever each single read's timeout.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(int socket, int readTimeoutMs, int writeTimeoutMs)
        : m_socket(socket)
        , m_readTimeoutMs(readTimeoutMs)
        , m_writeTimeoutMs(writeTimeoutMs)
        , m_buffer(4096)
    {
    }

    void startRequest()
    {
        m_deadline = Clock::now() + GuardedServer::kRequestDeadline;
        m_budget = GuardedServer::kMaxRequestBytes;
    }

    bool is_readable() const override
    {
        return m_offset < m_size || waitFor(m_socket, POLLIN, readWaitMs());
    }

    bool is_writable() const override { return waitFor(m_socket, POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset == m_size) {
            if (m_budget == 0 || !waitFor(m_socket, POLLIN, readWaitMs()))
                return -1;
            const size_t wanted = std::min(m_buffer.size(), m_budget);
            ssize_t received;
            do {
                received = ::recv(m_socket, m_buffer.data(), wanted, 0);
            } while (received < 0 && errno == EINTR);
            if (received <= 0)
                return received;
            m_budget -= static_cast<size_t>(received);
            m_offset = 0;
            m_size = static_cast<size_t>(received);
        }
        const size_t n = std::min(size, m_size - m_offset);
        std::memcpy(ptr, m_buffer.data() + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t sent;
        do {
            sent = ::send(m_socket, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        addressOf(m_socket, true, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        addressOf(m_socket, false, ip, port);
    }

    socket_t socket() const override { return m_socket; }

    // Whether bytes of a next request are already here.
    bool hasBuffered() const { return m_offset < m_size; }

private:
    // The single read's timeout, cut to what is left of the deadline.
    int readWaitMs() const
    {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
        return std::max(0, std::min(m_readTimeoutMs, static_cast<int>(left.count())));
    }

    int m_socket;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
    std::vector<char> m_buffer;
    size_t m_offset = 0;
    size_t m_size = 0;
    Clock::time_point m_deadline = Clock::now();
    size_t m_budget = 0;
};

} // namespace

GuardedServer::GuardedServer()
{
    set_payload_max_length(kMaxBodyBytes);
    // Every connection holds a worker while it waits for or sends a request:
    // enough workers that a few hundred slow clients leave room for others.
    new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
}

int GuardedServer::bindTo(const char *host, int port)
{
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // listen() again on a listening socket only changes its backlog.
    if (bound >= 0 && ::listen(svr_sock_, SOMAXCONN) != 0)
        return -1;
    return bound;
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    GuardedStream stream(sock, millisecondsOf(read_timeout_sec_, read_timeout_usec_),
        millisecondsOf(write_timeout_sec_, write_timeout_usec_));
    // Range is dropped before routing: a few bytes asked for thousands of
    // times over would otherwise make an answer of any size.
    const auto ignoreRange = [](httplib::Request &request) {
        request.ranges.clear();
        request.headers.erase("Range");
    };
    bool ok = false;
    for (std::size_t count = keep_alive_max_count_; count > 0; --count) {
        // Wait for the next request as httplib does: up to the keep-alive
        // timeout, and no longer once the server is stopping.
        const auto idleUntil = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        bool ready = stream.hasBuffered();
        while (!ready && svr_sock_ != INVALID_SOCKET && Clock::now() < idleUntil)
            ready = waitFor(sock, POLLIN, kPollStepMs);
        if (!ready || svr_sock_ == INVALID_SOCKET)
            break;
        stream.startRequest();
        bool connectionClosed = false;
        ok = process_request(stream, count == 1, connectionClosed, ignoreRange);
        if (!ok || connectionClosed)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

} // namespace pevo::service
