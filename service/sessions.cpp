#include "service/sessions.h"

namespace pevo::service {

std::string SessionStore::create(const std::string &tid)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    const std::lock_guard lock(m_mutex);
    std::string token;
    do {
        token.clear();
        for (int word = 0; word < 4; ++word) {
            std::uint32_t bits = m_random();
            for (int digit = 0; digit < 8; ++digit, bits >>= 4)
                token += hexDigits[bits & 0xF];
        }
    } while (m_tids.count(token));
    m_tids.emplace(token, tid);
    return token;
}

std::optional<std::string> SessionStore::tidOf(std::string_view token) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_tids.find(std::string(token));
    if (it == m_tids.end())
        return std::nullopt;
    return it->second;
}

void SessionStore::remove(std::string_view token)
{
    const std::lock_guard lock(m_mutex);
    m_tids.erase(std::string(token));
}

} // namespace pevo::service
