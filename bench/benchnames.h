#pragma once

// Names the benches give their friends.

#include "platform/codepage.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace pevo::bench {

// Three Hangul syllables, as most display names are.
inline QByteArray randomName(QRandomGenerator &random)
{
    QString name;
    for (int i = 0; i < 3; ++i)
        name += QChar(char16_t(0xAC00 + random.bounded(11172)));
    return cp949::fromUnicode(name);
}

} // namespace pevo::bench
