#include "site/friendmerge.h"

#include <gtest/gtest.h>

namespace pevo {
namespace {

struct MergeCase {
    const char *what;
    QList<QByteArray> friends;
    QList<QByteArray> visited;
    QList<FriendEntry> page;
    QList<int> friendRowsGone;
    QList<int> visitedRowsGone;
    QList<FriendEntry> joined;
};

class FriendMergeTest : public testing::TestWithParam<MergeCase> { };

TEST_P(FriendMergeTest, KeepsWhatStaysAndTellsWhatChanged)
{
    const MergeCase &c = GetParam();
    const FriendMerge merge = mergeFriendPage(c.friends, c.visited, c.page);
    EXPECT_EQ(merge.friendRowsGone, c.friendRowsGone);
    EXPECT_EQ(merge.visitedRowsGone, c.visitedRowsGone);
    EXPECT_EQ(merge.joined, c.joined);
    EXPECT_EQ(merge.changesNothing(),
        c.friendRowsGone.isEmpty() && c.visitedRowsGone.isEmpty() && c.joined.isEmpty());
}

const MergeCase kCases[] = {
    { "the same friends", { "1", "2" }, { "3" }, { { "a)", "1" }, { "b)", "2" }, { "c)", "3" } },
        {}, {}, {} },
    { "one joins, one leaves, a visited one stays visited", { "1", "2" }, { "3" },
        { { "a)", "1" }, { "c)", "3" }, { "d)", "4" } }, { 1 }, {}, { { "d)", "4" } } },
    { "a visited friend leaves", { "1" }, { "2", "3" }, { { "a)", "1" }, { "b)", "2" } }, {}, { 1 },
        {} },
    { "everyone left: the page listed none", { "1" }, { "2" }, {}, { 0 }, { 0 }, {} },
    { "from empty lists the page fills the friend list", {}, {}, { { "a)", "1" }, { "b)", "2" } },
        {}, {}, { { "a)", "1" }, { "b)", "2" } } },
    { "blanks around a row's tid do not make it another friend", { " 1\r\n" }, {},
        { { "a)", "1" } }, {}, {}, {} },
    { "a new friend listed twice joins twice", {}, { "1" },
        { { "a)", "1" }, { "n)", "9" }, { "n)", "9" } }, {}, {}, { { "n)", "9" }, { "n)", "9" } } },
    { "rows listed twice both stay", { "1", "1" }, { "1" }, { { "a)", "1" } }, {}, {}, {} },
    { "joined friends keep the page's bytes", { "1" }, {}, { { "  x)", "7" }, { "a)", "1" } }, {},
        {}, { { "  x)", "7" } } },
};

INSTANTIATE_TEST_SUITE_P(Cases, FriendMergeTest, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<MergeCase> &info) { return std::to_string(info.index); });

} // namespace
} // namespace pevo
