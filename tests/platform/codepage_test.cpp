#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

TEST(Codepage, HangulRoundTripsAsTwoBytesEach)
{
    const QString name = QStringLiteral("가나다(라마바)");
    const QByteArray bytes = pevo::cp949::fromUnicode(name);
    EXPECT_EQ(bytes.size(), 14);
    EXPECT_EQ(bytes.left(2), QByteArray("\xB0\xA1"));
    EXPECT_EQ(pevo::cp949::toUnicode(bytes), name);
}

// ASCII is converted without the system's converter; every ASCII byte must
// come out as the converter gives it inside a text that needs the converter.
TEST(Codepage, AsciiAloneConvertsAsInsideHangul)
{
    const QByteArray hangul("\xB0\xA1");
    for (int c = 0; c < 0x80; ++c) {
        const QByteArray byte(1, char(c));
        const QString alone = pevo::cp949::toUnicode(byte);
        const QString mixed = pevo::cp949::toUnicode(hangul + byte);
        ASSERT_EQ(alone.size(), 1) << c;
        EXPECT_EQ(alone, mixed.mid(1)) << c;
        EXPECT_EQ(pevo::cp949::fromUnicode(alone), byte) << c;
        EXPECT_EQ(pevo::cp949::fromUnicode(QStringLiteral("가") + alone), hangul + byte) << c;
    }
}

TEST(Codepage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // An emoji (a surrogate pair) and a Thai letter are not in CP949.
    const QString text = QStringLiteral("a\U0001F600b\u0E01c");
    EXPECT_EQ(pevo::cp949::fromUnicode(text), QByteArray("a?b?c"));
}

struct SurrogateCase {
    const char *name;
    std::u16string units;
    QByteArray expected;
};

void PrintTo(const SurrogateCase &c, std::ostream *os)
{
    *os << c.name;
}

class CodepageSurrogates : public testing::TestWithParam<SurrogateCase> { };

// Each unpaired surrogate is one '?' and takes nothing after it along.
TEST_P(CodepageSurrogates, BecomeOneQuestionMarkEach)
{
    const std::u16string &units = GetParam().units;
    const QString text(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size()));
    EXPECT_EQ(pevo::cp949::fromUnicode(text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodepageSurrogates,
    testing::Values(SurrogateCase { "HighBeforeLetters",
                        u"\xD800"
                        u"AB",
                        "?AB" },
        SurrogateCase { "HighAtEnd", u"AB\xD800", "AB?" },
        SurrogateCase { "LowAlone",
            u"A\xDC00"
            u"B",
            "A?B" },
        SurrogateCase { "TwoHighs",
            u"\xD800\xD800"
            u"A",
            "??A" },
        SurrogateCase { "HighBeforeHangul", u"\xDBFF\uAC00", "?\xB0\xA1" },
        SurrogateCase { "HighBeforePair",
            u"\xD800\xD83D\xDE00"
            u"A",
            "??A" },
        SurrogateCase { "PairIsOneCharacter",
            u"A\xD83D\xDE00"
            u"B",
            "A?B" },
        // Tag characters, which the system's converter would drop silently.
        SurrogateCase { "TagCharacters",
            u"A\xDB40\xDC24"
            u"B\xDB40\xDC7F",
            "A?B?" },
        SurrogateCase { "TagHighBeforeLetter",
            u"\xDB40"
            u"A",
            "?A" }),
    [](const testing::TestParamInfo<SurrogateCase> &info) { return std::string(info.param.name); });

struct InvalidCase {
    const char *name;
    QByteArray bytes;
    QString text;
};

void PrintTo(const InvalidCase &c, std::ostream *os)
{
    *os << c.name;
}

class CodepageInvalid : public testing::TestWithParam<InvalidCase> { };

// Each refused character is one replacement character, and what follows it
// comes through whole, wherever the converter stops for it.
TEST_P(CodepageInvalid, BecomeOneReplacementCharacterEach)
{
    EXPECT_EQ(pevo::cp949::toUnicode(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodepageInvalid,
    testing::Values(
        // 0xFF is never valid; a lone lead byte at the end is truncated.
        InvalidCase { "NeverValidAndTruncated",
            "a\xFF"
            "b\xB0",
            QStringLiteral("a\uFFFDb\uFFFD") },
        // A2 E8 has no character; the converter steps over it before refusing.
        InvalidCase { "UnmappedPairBeforeLetter",
            "\xA2\xE8"
            "A",
            QStringLiteral("\uFFFDA") },
        InvalidCase { "UnmappedPairAtEnd", "x\xA2\xE8", QStringLiteral("x\uFFFD") },
        InvalidCase { "UnmappedPairsInARow", "\xA2\xE8\xA2\xE8\xB0\xA1",
            QStringLiteral("\uFFFD\uFFFD\uAC00") },
        // Here the converter stops in front of the pair: its lead byte is
        // refused and the byte after it read again.
        InvalidCase { "LeadByteBeforeBadTrail",
            "\xA2\xFF"
            "A",
            QStringLiteral("\uFFFD\uFFFDA") }),
    [](const testing::TestParamInfo<InvalidCase> &info) { return std::string(info.param.name); });

// Whatever glibc makes of a pair, the line break after it comes through: no
// trail byte is below 0x41, so nothing may take it in.
TEST(Codepage, NoPairSwallowsTheLineBreakAfterIt)
{
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const char bytes[] = { static_cast<char>(lead), static_cast<char>(trail), '\n' };
            const QString text = pevo::cp949::toUnicode(QByteArray(bytes, sizeof bytes));
            ASSERT_TRUE(text.endsWith(u'\n') && text.size() <= 3)
                << std::hex << lead << ' ' << trail << ": " << text.toStdString();
        }
    }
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
