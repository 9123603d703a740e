#include "site/textops.h"
#include "tests/site/byte_printing.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

using pevo::ExtractBetween;
namespace text = pevo::text;

struct ExtractCase {
    const char *what;
    QByteArray text;
    QByteArray startMarker;
    QByteArray endMarker;
    bool excludeMarkers;
    QByteArray expected;

    friend void PrintTo(const ExtractCase &c, std::ostream *os) { *os << c.what; }
};

class ExtractBetweenTest : public testing::TestWithParam<ExtractCase> { };

TEST_P(ExtractBetweenTest, FollowsTheStepsLiterally)
{
    const ExtractCase &c = GetParam();
    EXPECT_EQ(ExtractBetween(c.text, c.startMarker, c.endMarker, c.excludeMarkers), c.expected);
}

const ExtractCase kExtractCases[] = {
    // The documented examples.
    { "between the markers", "x=12;y", "x=", ";", true, "12" },
    { "markers included", "x=12;y", "x=", ";", false, "x=12;" },
    { "empty start marker starts at the first byte", "x=12;y", "", ";", true, "x=12" },
    { "end marker missing", "x=12;y", "x=", "%", true, "" },
    { "first occurrence of each marker", "x=1;x=2;", "x=", ";", true, "1" },
    { "user id line", "<SCRIPT>var myuser_id=\"12345678\";</SCRIPT>", "myuser_id=\"", "\";", true,
        "12345678" },

    // Cases the steps decide on their own. A missing start marker gives
    // P = 0, so with the markers excluded the first length - 1 bytes go.
    { "missing start marker drops its length minus one", "ab;cd", "zz", ";", true, "b" },
    { "missing one-byte start marker drops nothing", "ab;cd", "z", ";", true, "ab" },
    { "missing start marker, markers included", "ab;cd", "zz", ";", false, "ab;" },
    // With the markers included a missing end marker keeps its length - 1.
    { "missing end marker, markers included", "x=12y", "x=", "%;", false, "x" },
    { "missing one-byte end marker, markers included", "x=12y", "x=", ";", false, "" },
    { "empty end marker", "x=12;y", "x=", "", true, "" },
    { "empty end marker, markers included", "x=12;y", "x=", "", false, "" },
    { "both markers empty", "x=12;y", "", "", true, "" },
    { "empty text", "", "x=", ";", true, "" },
    { "end marker only before the start marker", "a;x=12", "x=", ";", true, "" },
    { "end marker only before the start marker, included", "a;x=12", "x=", ";", false, "" },
    // Included markers: the end marker is looked for from the start marker's
    // first byte, so it may overlap the start marker.
    { "end marker overlapping the start marker", "x=;", "x=", "=;", false, "x=;" },
    { "overlap does not count when excluded", "x=;", "x=", "=;", true, "" },
    { "start marker longer than the text", "x=", "x=12345", ";", true, "" },
    { "bytes, not characters", "\xB0\xA1=\xB3\xAA;", "\xA1=", ";", true, "\xB3\xAA" },
};

INSTANTIATE_TEST_SUITE_P(Cases, ExtractBetweenTest, testing::ValuesIn(kExtractCases));

struct FindCase {
    QByteArray pattern;
    QByteArray text;
    int expected;

    friend void PrintTo(const FindCase &c, std::ostream *os)
    {
        *os << testing::PrintToString(c.pattern) << " in " << testing::PrintToString(c.text);
    }
};

class FindTest : public testing::TestWithParam<FindCase> { };

TEST_P(FindTest, GivesTheFirstOneBasedPosition)
{
    const FindCase &c = GetParam();
    EXPECT_EQ(text::find(c.pattern, c.text), c.expected);
}

const FindCase kFindCases[] = {
    { "", "abc", 0 },
    { "a", "", 0 },
    { "", "", 0 },
    { "x", "abc", 0 },
    { "a", "abc", 1 },
    { "c", "abc", 3 },
    { "bc", "abcbc", 2 },
    { "abcd", "abc", 0 },
    { "B", "abc", 0 },
    // A match may start on the second byte of a Hangul syllable.
    { "\xA1\xB3", "\xB0\xA1\xB3\xAA", 2 },
    { QByteArray("\0b", 2), QByteArray("a\0b", 3), 2 },
};

INSTANTIATE_TEST_SUITE_P(Cases, FindTest, testing::ValuesIn(kFindCases));

struct RangeCase {
    QByteArray text;
    int index;
    int count;
    QByteArray copied;
    QByteArray afterRemove;

    friend void PrintTo(const RangeCase &c, std::ostream *os)
    {
        *os << testing::PrintToString(c.text) << ", " << c.index << ", " << c.count;
    }
};

class RangeTest : public testing::TestWithParam<RangeCase> { };

TEST_P(RangeTest, CopyClampsLikeThis)
{
    const RangeCase &c = GetParam();
    EXPECT_EQ(text::copy(c.text, c.index, c.count), c.copied);
    EXPECT_EQ(text::copyView(c.text, c.index, c.count), c.copied);
}

TEST_P(RangeTest, RemoveClampsLikeThis)
{
    const RangeCase &c = GetParam();
    QByteArray t = c.text;
    text::remove(t, c.index, c.count);
    EXPECT_EQ(t, c.afterRemove);
}

// copy lets an index below 1 count as 1; remove then does nothing.
const RangeCase kRangeCases[] = {
    { "abcdef", 1, 3, "abc", "def" },
    { "abcdef", 2, 3, "bcd", "aef" },
    { "abcdef", 0, 3, "abc", "abcdef" },
    { "abcdef", -5, 2, "ab", "abcdef" },
    { "abcdef", INT_MIN, 2, "ab", "abcdef" },
    { "abcdef", 6, 1, "f", "abcde" },
    { "abcdef", 7, 1, "", "abcdef" },
    { "abcdef", INT_MAX, 1, "", "abcdef" },
    { "abcdef", 2, 0, "", "abcdef" },
    { "abcdef", 2, -1, "", "abcdef" },
    { "abcdef", 2, INT_MIN, "", "abcdef" },
    { "abcdef", 4, 100, "def", "abc" },
    { "abcdef", 1, 6, "abcdef", "" },
    { "abcdef", 3, INT_MAX, "cdef", "ab" },
    { "abcdef", INT_MAX, INT_MAX, "", "abcdef" },
    { "", 1, 1, "", "" },
    { "", 0, 0, "", "" },
};

INSTANTIATE_TEST_SUITE_P(Cases, RangeTest, testing::ValuesIn(kRangeCases));

TEST(TrimBlanks, RemovesCodesUpTo32AtBothEndsOnly)
{
    const struct {
        QByteArray text;
        QByteArray expected;
    } cases[] = {
        { "", "" },
        { " \t\r\n", "" },
        { "a", "a" },
        { " \x01\t a b \x1F\x20", "a b" },
        { QByteArray("\0ab\0", 4), "ab" },
        // High bytes of Hangul and 127 are above 32 as unsigned codes.
        { " \xB0\xA1 ", "\xB0\xA1" },
        { "\x7F\xFF", "\x7F\xFF" },
        { "\x21", "\x21" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::trimBlanks(c.text), c.expected) << testing::PrintToString(c.text);
}

} // namespace
