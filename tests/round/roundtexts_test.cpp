#include "platform/codepage.h"
#include "round/roundtexts.h"

#include <gtest/gtest.h>

namespace pevo {
namespace {

QByteArray cp949(const char *utf8)
{
    return cp949::fromUnicode(QString::fromUtf8(utf8));
}

struct ChangesCase {
    const char *what;
    FriendChanges changes;
    const char *summary;
};

class ChangesSummary : public testing::TestWithParam<ChangesCase> { };

TEST_P(ChangesSummary, LeavesOutWhatDidNotHappen)
{
    EXPECT_EQ(roundtexts::changesSummary(GetParam().changes), QString::fromUtf8(GetParam().summary))
        << GetParam().what;
}

const FriendEntry kA { "a", "1" };
const FriendEntry kB { "b", "2" };

INSTANTIATE_TEST_SUITE_P(Cases, ChangesSummary,
    testing::Values(ChangesCase { "nothing changed", {}, "" },
        ChangesCase { "all three", { { kA }, { kB, kA }, { { "3", "x", "y" } } },
            "일촌 변화: 새 일촌 1 · 끊긴 일촌 2 · 이름 바뀜 1" },
        ChangesCase { "only leaves", { {}, { kB }, {} }, "일촌 변화: 끊긴 일촌 1" },
        ChangesCase { "joins and renames", { { kA, kB }, {}, { { "3", "x", "y" } } },
            "일촌 변화: 새 일촌 2 · 이름 바뀜 1" }),
    [](const auto &info) { return std::to_string(info.index); });

TEST(ChangesDetail, NamesAsTheListsShowThem)
{
    FriendChanges changes;
    changes.left = { { cp949("톰&amp;제리(김태민)"), "1" }, { cp949(" 앞공백(이앞)"), "2" } };
    changes.renamed = { { "3", cp949("옛이름"), cp949("새&#51060;름") } };
    EXPECT_EQ(roundtexts::changesDetail(changes),
        QStringLiteral("끊긴 일촌: 톰&제리(김태민), 앞공백(이앞)\n이름 바뀜: 옛이름 → 새이름"));
    EXPECT_EQ(roundtexts::changesDetail({}), QString());
}

} // namespace
} // namespace pevo
