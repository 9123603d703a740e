#include "service/members.h"

#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using pevo::service::MemberDirectory;

namespace {

MemberDirectory parse(const std::string &text)
{
    std::istringstream in(text);
    return MemberDirectory::parse(in, "members.tsv");
}

TEST(MemberDirectory, ReadsColumnsAsWritten)
{
    const MemberDirectory members
        = parse("# comment\r\n"
                "\n"
                "11111111\t 앞뒤 (공백 )\tMe@Test.example\tpw\t33333333,22222222\r\n"
                "22222222\t톰&제리(김)\tb@test.example\tpw2\t\tscripterror\n"
                "33333333\tASCII(x)\tc@test.example\tpw3\t\n");
    ASSERT_EQ(members.size(), 3u);
    const auto *me = members.byTid("11111111");
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->name, " 앞뒤 (공백 )");
    EXPECT_EQ(me->password, "pw");
    EXPECT_EQ(me->friends, (std::vector<std::string> { "33333333", "22222222" }));
    EXPECT_FALSE(me->scriptError);
    EXPECT_EQ(members.byEmail("me@test.EXAMPLE"), me);

    const auto *tom = members.byTid("22222222");
    ASSERT_NE(tom, nullptr);
    EXPECT_TRUE(tom->friends.empty());
    EXPECT_TRUE(tom->scriptError);

    EXPECT_EQ(members.byTid("1111111"), nullptr);
    EXPECT_EQ(members.byEmail("nobody@test.example"), nullptr);
}

struct BadFile {
    const char *text;
    const char *message;
};

class MemberDirectoryErrors : public testing::TestWithParam<BadFile> { };

TEST_P(MemberDirectoryErrors, NameTheLineAndTheFault)
{
    try {
        parse(GetParam().text);
        FAIL() << "no error for " << GetParam().text;
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MemberDirectoryErrors,
    testing::Values(BadFile { "#\n11111111\tA(a)\ta@x\tpw\n",
                        "members.tsv:2: expected 5 or 6 tab-separated columns" },
        BadFile { "11111111\tA(a)\ta@x\tpw\t\t\textra\n",
            "members.tsv:1: expected 5 or 6 tab-separated columns" },
        BadFile { "1111111\tA(a)\ta@x\tpw\t\n", "members.tsv:1: tid must be 8 digits: 1111111" },
        BadFile { "1111111a\tA(a)\ta@x\tpw\t\n", "members.tsv:1: tid must be 8 digits: 1111111a" },
        BadFile { "11111111\tA(a) \ta@x\tpw\t\n", "members.tsv:1: display name must end with ')'" },
        BadFile {
            "11111111\tA(a)\t\tpw\t\n", "members.tsv:1: email and password must not be empty" },
        BadFile { "11111111\tA(a)\ta@x\tpw\t22222222,\n",
            "members.tsv:1: friend tid must be 8 digits: " },
        BadFile { "11111111\tA(a)\ta@x\tpw\t\tbroken\n", "members.tsv:1: unknown flag: broken" },
        BadFile { "11111111\tA(a)\ta@x\tpw\t\n11111111\tB(b)\tb@x\tpw\t\n",
            "members.tsv:2: duplicate tid: 11111111" },
        BadFile { "11111111\tA(a)\ta@x\tpw\t\n22222222\tB(b)\tA@X\tpw\t\n",
            "members.tsv:2: duplicate email: A@X" },
        BadFile { "11111111\tA(a)\ta@x\tpw\t\n22222222\tB(b)\tb@x\tpw\t11111111,99999999\n",
            "members.tsv:2: unknown friend tid: 99999999" }));

TEST(MemberDirectory, MissingFileIsAnError)
{
    EXPECT_THROW(MemberDirectory::load("/nonexistent/members.tsv"), std::runtime_error);
}

} // namespace
