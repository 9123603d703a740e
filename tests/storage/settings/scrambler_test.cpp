#include "platform/error.h"
#include "storage/scrambler.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using UEncrypt::DecryptText;
using UEncrypt::EncryptText;
using UEncrypt::HexToStr;
using UEncrypt::StrToHex;

QByteArray allBytesFrom1To255()
{
    QByteArray text;
    for (int b = 1; b <= 255; ++b)
        text += static_cast<char>(b);
    return text;
}

QString errorOf(const QByteArray &hex)
{
    try {
        HexToStr(hex);
    } catch (const pevo::Error &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

TEST(Hex, EncodesHighDigitFirstInUpperCase)
{
    EXPECT_EQ(StrToHex(""), "");
    EXPECT_EQ(StrToHex("abc"), "616263");
    EXPECT_EQ(StrToHex(QByteArray("\x00\x0F\xF0\xFF", 4)), "000FF0FF");
}

struct DecodeCase {
    QByteArray hex;
    QByteArray bytes;
};

void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << '"' << c.hex.toStdString() << '"';
}

class HexDecode : public testing::TestWithParam<DecodeCase> { };

TEST_P(HexDecode, GivesBytes)
{
    EXPECT_EQ(HexToStr(GetParam().hex), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexDecode,
    testing::Values(DecodeCase { "616263", "abc" },
        DecodeCase { "6162634", "abc" }, // odd digit dropped
        DecodeCase { "6a", "j" }, DecodeCase { "6A", "j" }, DecodeCase { "", "" },
        DecodeCase { "F", "" }, DecodeCase { "000ff0FF", QByteArray("\x00\x0F\xF0\xFF", 4) }));

struct BadHexCase {
    QByteArray hex;
    QString message;
};

void PrintTo(const BadHexCase &c, std::ostream *os)
{
    *os << '"' << c.hex.toStdString() << '"';
}

class HexDecodeError : public testing::TestWithParam<BadHexCase> { };

TEST_P(HexDecodeError, NamesFirstBadPair)
{
    EXPECT_EQ(errorOf(GetParam().hex), GetParam().message);
    // DecryptText decodes first, so it fails the same way.
    try {
        DecryptText(GetParam().hex, 0x1234);
        ADD_FAILURE() << "DecryptText accepted bad hex";
    } catch (const pevo::Error &error) {
        EXPECT_EQ(error.message(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HexDecodeError,
    testing::Values(BadHexCase { "6G", QStringLiteral("'$6G' is not a valid integer value") },
        BadHexCase { " 1", QStringLiteral("'$ 1' is not a valid integer value") },
        BadHexCase { "1 ", QStringLiteral("'$1 ' is not a valid integer value") },
        BadHexCase { "+1", QStringLiteral("'$+1' is not a valid integer value") },
        BadHexCase { "-1", QStringLiteral("'$-1' is not a valid integer value") },
        BadHexCase { "0x10", QStringLiteral("'$0x' is not a valid integer value") },
        BadHexCase { "61zz6g", QStringLiteral("'$zz' is not a valid integer value") },
        BadHexCase { "6162 3", QStringLiteral("'$ 3' is not a valid integer value") },
        BadHexCase { "\xB0\xA1", QStringLiteral("'$\uAC00' is not a valid integer value") }));

struct VectorCase {
    QByteArray plain;
    std::uint16_t key;
    std::uint16_t multiplier;
    std::uint16_t addend;
    QByteArray scrambled;
};

void PrintTo(const VectorCase &c, std::ostream *os)
{
    *os << c.scrambled.toStdString();
}

class ScrambleVector : public testing::TestWithParam<VectorCase> { };

// Worked by hand: stored values must stay readable by later builds.
TEST_P(ScrambleVector, MatchesKnownForm)
{
    const VectorCase &c = GetParam();
    EXPECT_EQ(EncryptText(c.plain, c.key, c.multiplier, c.addend), c.scrambled);
    EXPECT_EQ(DecryptText(c.scrambled, c.key, c.multiplier, c.addend), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrambleVector,
    testing::Values(VectorCase { "abc", 0x1234, 3, 5, "7355CB" },
        VectorCase { "PEvo2006", 0xC35A, 0x6F2B, 0x1D87, "938C72FD037397E9" },
        // Every step wraps around 65536.
        VectorCase { "\xFF\xFF\xFF\xFF", 0xFFFF, 0xFFFF, 0xFFFF, "00FF00FF" }));

TEST(Scramble, EmptyTextStaysEmpty)
{
    EXPECT_EQ(EncryptText("", 0x1234), "");
    EXPECT_EQ(DecryptText("", 0x1234), "");
}

TEST(Scramble, EveryByteValueRoundTrips)
{
    const QByteArray text = allBytesFrom1To255();
    for (const std::uint16_t key : { 0x0000, 0x00FF, 0x8000, 0xC35A, 0xFFFF }) {
        SCOPED_TRACE(key);
        const QByteArray scrambled = EncryptText(text, key);
        EXPECT_EQ(scrambled.size(), 2 * text.size());
        EXPECT_EQ(scrambled.toStdString().find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(DecryptText(scrambled, key), text);
    }
}

TEST(Scramble, LastByteChangesOnlyLastTwoDigits)
{
    const QByteArray a = EncryptText("password1", 0xC35A);
    const QByteArray b = EncryptText("password2", 0xC35A);
    EXPECT_EQ(a.chopped(2), b.chopped(2));
    EXPECT_NE(a.right(2), b.right(2));
}

TEST(Scramble, WrongKeyGoesUndetected)
{
    const QByteArray scrambled = EncryptText("secret", 0xC35A);
    for (const std::uint16_t key : { 0x0000, 0x1234, 0xC35B, 0xFFFF }) {
        SCOPED_TRACE(key);
        QByteArray plain;
        EXPECT_NO_THROW(plain = DecryptText(scrambled, key));
        EXPECT_EQ(plain.size(), scrambled.size() / 2);
        EXPECT_NE(plain, "secret");
    }
}

TEST(Scramble, TextOverTheByteLimitIsScrambledWhole)
{
    QByteArray text;
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char>(i * 7 + 3);
    const QByteArray scrambled = EncryptText(text, 0xC35A);
    ASSERT_EQ(scrambled.size(), 2000);
    // The same rule runs on past byte 255: a prefix scrambles to a prefix.
    EXPECT_EQ(scrambled.left(510), EncryptText(text.left(255), 0xC35A));
    EXPECT_EQ(scrambled.left(600), EncryptText(text.left(300), 0xC35A));
    EXPECT_EQ(DecryptText(scrambled, 0xC35A), text);
}

} // namespace
