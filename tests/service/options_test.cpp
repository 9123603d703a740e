#include "service/options.h"

#include <gtest/gtest.h>
#include <stdexcept>

using pevo::service::parseOptions;

namespace {

TEST(ServiceOptions, DefaultsAndValues)
{
    const auto defaults = parseOptions({}, "/default.tsv");
    EXPECT_EQ(defaults.dataPath, "/default.tsv");
    EXPECT_EQ(defaults.portalPort, 8049);
    EXPECT_EQ(defaults.miniHomePort, 8050);
    EXPECT_EQ(defaults.logPath, "");

    const auto given = parseOptions(
        { "--log", "/tmp/l", "--minihome-port", "65535", "--data", "/d.tsv", "--portal-port", "0" },
        "/default.tsv");
    EXPECT_EQ(given.dataPath, "/d.tsv");
    EXPECT_EQ(given.portalPort, 0);
    EXPECT_EQ(given.miniHomePort, 65535);
    EXPECT_EQ(given.logPath, "/tmp/l");
}

class ServiceOptionErrors : public testing::TestWithParam<std::vector<std::string>> { };

TEST_P(ServiceOptionErrors, AreRejected)
{
    EXPECT_THROW(parseOptions(GetParam(), "/default.tsv"), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Rows, ServiceOptionErrors,
    testing::Values(std::vector<std::string> { "--port", "1" },
        std::vector<std::string> { "--data" },
        std::vector<std::string> { "--portal-port", "65536" },
        std::vector<std::string> { "--portal-port", "-1" },
        std::vector<std::string> { "--minihome-port", "80x" },
        std::vector<std::string> { "--minihome-port", "" }, std::vector<std::string> { "extra" }));

} // namespace
