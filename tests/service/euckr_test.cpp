#include "service/euckr.h"

#include <gtest/gtest.h>

namespace euckr = pevo::service::euckr;

namespace {

struct Conversion {
    std::string utf8;
    std::string cp949;
};

class EucKrEncoding : public testing::TestWithParam<Conversion> { };

TEST_P(EucKrEncoding, EncodesToCp949Bytes)
{
    EXPECT_EQ(euckr::fromUtf8(GetParam().utf8), GetParam().cp949);
}

INSTANTIATE_TEST_SUITE_P(Rows, EucKrEncoding,
    testing::Values(Conversion { "로그인", "\xB7\xCE\xB1\xD7\xC0\xCE" },
        // Outside the 2,350 syllables of plain EUC-KR, inside CP949.
        Conversion { "똠", "\x8C\x63" }, Conversion { "a<&>\"", "a<&>\"" },
        // An emoji and a Thai letter have no CP949 code.
        Conversion { "a\U0001F600b\u0E01c", "a?b?c" },
        // Invalid UTF-8: a stray continuation byte and a lead byte cut off at the end.
        Conversion { "a\x80z\xEA\xB0", "a?z?" }));

TEST(EucKrDecoding, InvalidBytesBecomeQuestionMarks)
{
    EXPECT_EQ(euckr::toUtf8("\xB7\xCE"
                            "a\xFF"
                            "b"),
        "로a?b");
    EXPECT_EQ(euckr::toUtf8("a\xB7"), "a?");
}

TEST(EucKrEncoding, LongTextCrossesTheBufferBoundary)
{
    std::string utf8;
    for (int i = 0; i < 5000; ++i)
        utf8 += "한x";
    const std::string cp949 = euckr::fromUtf8(utf8);
    EXPECT_EQ(cp949.size(), 15000u);
    EXPECT_EQ(euckr::toUtf8(cp949), utf8);
}

} // namespace
