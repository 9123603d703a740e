#pragma once

#include "platform/friendentry.h"

#include <QByteArray>
#include <ostream>

// Readable failure output: bytes as a C string literal, high bytes in hex.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    static const char digits[] = "0123456789ABCDEF";
    *os << '"';
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127 && c != '"' && c != '\\')
            *os << c;
        else
            *os << "\\x" << digits[u >> 4] << digits[u & 15];
    }
    *os << '"';
}

namespace pevo {

inline void PrintTo(const FriendEntry &entry, std::ostream *os)
{
    *os << '{';
    ::PrintTo(entry.name, os);
    *os << ", ";
    ::PrintTo(entry.tid, os);
    *os << '}';
}

} // namespace pevo
