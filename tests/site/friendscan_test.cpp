#include "platform/codepage.h"
#include "site/friendscan.h"
#include "site/textops.h"
#include "tests/site/byte_printing.h"
#include "tests/site/literal_friend_scan.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using pevo::FriendEntry;
using pevo::scanFriendPage;
using pevo::testing::literalFriendScan;

QByteArray cp949(const char *utf8)
{
    return pevo::cp949::fromUnicode(QString::fromUtf8(utf8));
}

const char kStart[] = "<OPTION value=/pims/main/pims_main.asp?";

// One option as the browser serialises it; the display text ends in ')'.
QByteArray option(const char *tid, const char *text)
{
    return kStart + QByteArray("tid=") + tid + "&amp;inmec=ok>" + cp949(text) + "</OPTION>";
}

TEST(FriendScan, OneEntryAfterAnother)
{
    const QByteArray h = "TION>\r\n" + option("12345678", "가나다(라마바)") + "\r\n"
        + option("87654321", "라(마)");
    EXPECT_EQ(pevo::text::find(kStart, h), 8);
    EXPECT_EQ(pevo::text::find(")</OPTION>", h), 86);
    const QList<FriendEntry> expected
        = { { cp949("가나다(라마바)"), "12345678" }, { cp949("라(마)"), "87654321" } };
    EXPECT_EQ(literalFriendScan(h), expected);
    EXPECT_EQ(scanFriendPage(h), expected);
}

struct PageCase {
    const char *what;
    QByteArray page; // UTF-8 here, CP949 in the test
    QList<std::pair<QByteArray, QByteArray>> rows; // name (UTF-8), tid

    friend void PrintTo(const PageCase &c, std::ostream *os) { *os << c.what; }
};

class FriendScanPages : public testing::TestWithParam<PageCase> { };

TEST_P(FriendScanPages, GivesTheRowsOfTheLiteralScan)
{
    const PageCase &c = GetParam();
    const QByteArray page = cp949(c.page.constData());
    QList<FriendEntry> expected;
    for (const auto &[name, tid] : c.rows)
        expected.append({ cp949(name.constData()), tid });
    EXPECT_EQ(literalFriendScan(page), expected);
    EXPECT_EQ(scanFriendPage(page), expected);
}

const QByteArray kS = kStart;

const PageCase kPageCases[] = {
    { "empty page", "", {} },
    { "no entries", "<SELECT><OPTION value=\"\">일촌 파도타기</OPTION></SELECT>", {} },
    { "options of another list",
        "<OPTION value=/pims/main/other.asp?tid=1&amp;inmec=ok>A(b)</OPTION>", {} },
    { "lower-case markup is not an entry",
        "<option value=/pims/main/pims_main.asp?tid=1&amp;inmec=ok>A(b)</option>", {} },
    { "page order, duplicates kept",
        kS + "tid=2&amp;inmec=ok>나(b)</OPTION>" + kS + "tid=1&amp;inmec=ok>가(a)</OPTION>" + kS
            + "tid=2&amp;inmec=ok>나(b)</OPTION>",
        { { "나(b)", "2" }, { "가(a)", "1" }, { "나(b)", "2" } } },
    { "end marker before the start marker gives an empty entry",
        "x)</OPTION>" + kS + "tid=1&amp;inmec=ok>A(b)</OPTION>", { { "A(b)", "1" } } },
    { "end markers between entries are skipped one per pass",
        kS + "tid=1&amp;inmec=ok>A(a)</OPTION>)</OPTION>)</OPTION>" + kS
            + "tid=2&amp;inmec=ok>B(b)</OPTION>",
        { { "A(a)", "1" }, { "B(b)", "2" } } },
    // Without "tid=" the tid starts at the fourth byte of the entry.
    { "no tid=", kS + "id=77&amp;inmec=ok>Kim(x)</OPTION>", { { "Kim(x)", "77" } } },
    { "no tid=, marker at the front", kS + "&amp;inmec=ok>Kim(x)</OPTION>", { { "Kim(x)", "" } } },
    // Without "&amp;inmec=ok>" the name starts at the fourteenth byte.
    { "no &amp;inmec=ok>", kS + "tid=5&inmec=ok>Lee(y)</OPTION>", { { "k>Lee(y)", "" } } },
    { "neither marker, short entry", kS + "abc)</OPTION>", {} },
    { "neither marker, long entry", kS + "abcdefghijklmnop)</OPTION>", { { "nop)", "" } } },
    { "start marker right before the end marker", kS + ")</OPTION>", {} },
    { "start marker without any end marker", kS + "tid=9&amp;inmec=ok>Park(z", {} },
    { "last start marker without an end marker",
        kS + "tid=1&amp;inmec=ok>A(a)</OPTION>\r\n" + kS + "tid=9&amp;inmec=ok>Park(z",
        { { "A(a)", "1" } } },
    { "end marker only before the last start marker",
        "<P>)</OPTION>)</OPTION></P>" + kS + "tid=9&amp;inmec=ok>Park(z", {} },
    // The name always keeps the closing parenthesis of the end marker, so a
    // display text of blanks is not a blank name.
    { "blank display text", kS + "tid=3&amp;inmec=ok> \t )</OPTION>", { { " \t )", "3" } } },
    { "empty display text", kS + "tid=3&amp;inmec=ok>)</OPTION>", { { ")", "3" } } },
    { "blanks kept in name and tid", kS + "tid= 12 &amp;inmec=ok>  최 (w )</OPTION>",
        { { "  최 (w )", " 12 " } } },
    { "entities not decoded", kS + "tid=4&amp;inmec=ok>A&amp;B(&lt;x&gt;)</OPTION>",
        { { "A&amp;B(&lt;x&gt;)", "4" } } },
    { "start marker nested in a name",
        kS + "tid=1&amp;inmec=ok>X" + kS + "tid=2&amp;inmec=ok>Y(z)</OPTION>",
        { { "X" + kS + "tid=2&amp;inmec=ok>Y(z)", "1" } } },
    { "end marker inside the tid", kS + "tid=1)</OPTION>&amp;inmec=ok>A(b)</OPTION>", {} },
    { "two tid=, the first counts", kS + "tid=1tid=2&amp;inmec=ok>N(m)</OPTION>",
        { { "N(m)", "1tid=2" } } },
    { "tid= after the name marker", kS + "&amp;inmec=ok>tid=3(x)</OPTION>",
        { { "tid=3(x)", "" } } },
    { "two name markers, the first counts", kS + "tid=6&amp;inmec=ok>A&amp;inmec=ok>(b)</OPTION>",
        { { "A&amp;inmec=ok>(b)", "6" } } },
    { "broken end markers inside the name", kS + "tid=7&amp;inmec=ok>A)</OPTION)</OPTIO>)</OPTION>",
        { { "A)</OPTION)</OPTIO>)", "7" } } },
};

INSTANTIATE_TEST_SUITE_P(Cases, FriendScanPages, testing::ValuesIn(kPageCases));

// A small page with every kind of entry; cut at every byte.
QByteArray mixedPage()
{
    return cp949("<HTML><SELECT name=onedeg>\r\n<OPTION value=\"\">일촌 파도타기</OPTION>\r\n")
        + option("12345678", "가나다(라마바)") + "\r\n)</OPTION>" + kStart
        + "id=7&amp;inmec=ok>B(b)</OPTION>" + option("1", " )") + kStart + "tid=3)</OPTION>"
        + option("2", "다()") + "</SELECT>";
}

TEST(FriendScan, EveryPrefixAndSuffixGivesTheLiteralRows)
{
    const QByteArray page = mixedPage();
    ASSERT_EQ(scanFriendPage(page).size(), 4);
    for (qsizetype cut = 0; cut <= page.size(); ++cut) {
        EXPECT_EQ(scanFriendPage(page.left(cut)), literalFriendScan(page.left(cut)))
            << "prefix of " << cut << " bytes";
        EXPECT_EQ(scanFriendPage(page.mid(cut)), literalFriendScan(page.mid(cut)))
            << "suffix from byte " << cut;
    }
}

// Pages glued together from markers, their pieces and filler.
QByteArray randomPage(std::mt19937 &rng)
{
    static const std::vector<QByteArray> whole = {
        kStart, ")</OPTION>", "tid=", "&amp;inmec=ok>", ")", "</OPTION>", "TION>", "\r\n", " ",
        "\t", "12345678", "7", "(", "&amp;",
        "\xB0\xA1\xB3\xAA", // 가나
    };
    static const std::vector<QByteArray> cuttable = { kStart, ")</OPTION>", "&amp;inmec=ok>" };
    std::uniform_int_distribution<int> pieces(0, 40);
    std::uniform_int_distribution<int> kind(0, 9);
    QByteArray page;
    for (int n = pieces(rng); n > 0; --n) {
        const int k = kind(rng);
        if (k < 7) {
            page += whole[rng() % whole.size()];
        } else if (k < 9) {
            // A marker cut short at either end.
            const QByteArray &m = cuttable[rng() % cuttable.size()];
            const qsizetype at = qsizetype(rng() % m.size());
            page += (k == 7) ? m.left(at) : m.mid(at + 1);
        } else {
            page += char(rng() % 256);
        }
    }
    return page;
}

TEST(FriendScan, RandomPagesGiveTheLiteralRows)
{
    std::mt19937 rng(20061004);
    int pagesWithRows = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray page = randomPage(rng);
        const QList<FriendEntry> expected = literalFriendScan(page);
        pagesWithRows += !expected.isEmpty();
        ASSERT_EQ(scanFriendPage(page), expected) << testing::PrintToString(page);
    }
    // The generator must reach entries at all, or the comparison proves little.
    EXPECT_GT(pagesWithRows, 1000);
}

} // namespace

namespace {

TEST(FriendScan, OnlyTheFriendListsMarkupMakesAFriendPage)
{
    const struct {
        const char *what;
        QByteArray page;
        bool expected;
    } cases[] = {
        { "the list with friends",
            "<SELECT name=onedeg onchange=x>" + option("12345678", "가(나)") + "</SELECT>", true },
        { "the list without friends", "<FORM><SELECT name=onedeg><OPTION value=\"\">x</OPTION>",
            true },
        { "an entry without the list around it", option("12345678", "가(나)"), true },
        { "a busy service's page", "<HEAD></HEAD><BODY><P>잠시 후 다시</P></BODY>", false },
        { "another selection list", "<SELECT name=bgm><OPTION value=off>x</OPTION></SELECT>",
            false },
        { "lower case markup", "<select name=onedeg>", false },
        { "nothing", "", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(pevo::isFriendPage(c.page), c.expected) << c.what;
}

} // namespace
