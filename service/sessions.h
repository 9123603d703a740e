#pragma once

#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pevo::service {

// Logged-in sessions by cookie token. The server answers on several threads.
class SessionStore {
public:
    // Returns a new random token for the member.
    std::string create(const std::string &tid);
    std::optional<std::string> tidOf(std::string_view token) const;
    void remove(std::string_view token);

private:
    mutable std::mutex m_mutex;
    std::random_device m_random;
    std::unordered_map<std::string, std::string> m_tids;
};

} // namespace pevo::service
