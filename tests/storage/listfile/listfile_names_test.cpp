#include "storage/listfile_names.h"

#include <gtest/gtest.h>

namespace pevo {
namespace {

TEST(IsTid, OnlyOneToTwentyAsciiDigits)
{
    const struct {
        QByteArray text;
        bool expected;
    } cases[] = {
        { "12345678", true },
        { "0", true },
        { "", false },
        { " 123", false },
        { "123 ", false },
        { "12a4", false },
        { "-1", false },
        { "+1", false },
        { "\xA3\xB1", false }, // a full-width digit in CP949
        { QByteArray(20, '9'), true },
        { QByteArray(21, '1'), false }, // too long to be an id or part of a file name
        { QByteArray(300, '1'), false },
        { QByteArray("1\0"
                     "2",
              3),
            false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(isTid(c.text), c.expected) << testing::PrintToString(c.text);
}

} // namespace
} // namespace pevo
