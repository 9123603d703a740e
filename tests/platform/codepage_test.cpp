#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage, HangulRoundTripsAsTwoBytesEach)
{
    const QString name = QStringLiteral("가나다(라마바)");
    const QByteArray bytes = pevo::cp949::fromUnicode(name);
    EXPECT_EQ(bytes.size(), 14);
    EXPECT_EQ(bytes.left(2), QByteArray("\xB0\xA1"));
    EXPECT_EQ(pevo::cp949::toUnicode(bytes), name);
}

TEST(Codepage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // An emoji (a surrogate pair) and a Thai letter are not in CP949.
    const QString text = QStringLiteral("a\U0001F600b\u0E01c");
    EXPECT_EQ(pevo::cp949::fromUnicode(text), QByteArray("a?b?c"));
}

TEST(Codepage, InvalidBytesBecomeReplacementCharacters)
{
    // 0xFF is never valid; a lone lead byte at the end is truncated.
    EXPECT_EQ(pevo::cp949::toUnicode(QByteArray("a\xFF"
                                                "b\xB0")),
        QStringLiteral("a\uFFFDb\uFFFD"));
}

TEST(Codepage, LongTextCrossesTheBufferBoundary)
{
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("한x");
    const QByteArray bytes = pevo::cp949::fromUnicode(text);
    EXPECT_EQ(bytes.size(), 15000);
    EXPECT_EQ(pevo::cp949::toUnicode(bytes), text);
}

} // namespace
