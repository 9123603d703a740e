#include "site/myuserid.h"

#include <gtest/gtest.h>

namespace {

TEST(MyUserId, ReadOnlyFromAPageThatAssignsIt)
{
    const struct {
        const char *what;
        QByteArray page;
        bool found;
        QByteArray id;
    } cases[] = {
        { "the script line", "<SCRIPT>var myuser_id=\"12345678\";</SCRIPT>", true, "12345678" },
        { "the first of two", "myuser_id=\"1\";myuser_id=\"2\";", true, "1" },
        { "no such line", "<P>busy</P>", false, "" },
        { "an empty id", "myuser_id=\"\";", false, "" },
        { "no end after the start", "myuser_id=\"123", false, "" },
        { "the end only before the start", "\";myuser_id=\"123", false, "" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pevo::hasMyUserId(c.page), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(pevo::extractMyUserId(c.page), c.id) << c.what;
        }
    }
}

} // namespace
