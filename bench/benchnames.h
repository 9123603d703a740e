#pragma once

// Names the benches give their friends.

#include "platform/codepage.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace pevo::bench {

// count random Hangul syllables.
inline QString randomHangul(QRandomGenerator &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(char16_t(0xAC00 + random.bounded(11172)));
    return text;
}

// Three Hangul syllables, as most display names are.
inline QByteArray randomName(QRandomGenerator &random)
{
    return cp949::fromUnicode(randomHangul(random, 3));
}

} // namespace pevo::bench
