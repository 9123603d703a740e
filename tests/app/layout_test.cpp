#include "app/errorbox.h"
#include "app/layoutrule.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    QSize inside;
    QSize browser;
    int listTop;
    int counterTop;
};

class LayoutRule : public testing::TestWithParam<LayoutCase> { };

TEST_P(LayoutRule, PlacesBrowserListsPanelsAndCounters)
{
    const LayoutCase &c = GetParam();
    const pevo::Layout layout = pevo::layoutFor(c.inside);
    EXPECT_EQ(layout.browser, c.browser);
    EXPECT_EQ(layout.listTop, c.listTop);
    EXPECT_EQ(layout.panelTop, c.listTop);
    EXPECT_EQ(layout.counterTop, c.counterTop);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutRule,
    testing::Values(
        // The design size gives the designed places.
        LayoutCase { { 936, 688 }, { 936, 542 }, 547, 663 },
        // Extra width goes to the browser only.
        LayoutCase { { 1400, 688 }, { 1400, 542 }, 547, 663 },
        // Extra height goes to the browser; the strip moves down.
        LayoutCase { { 936, 1000 }, { 936, 854 }, 859, 975 }));

struct ErrorTextCase {
    const char16_t *message;
    const char16_t *shown;
};

class ErrorBoxText : public testing::TestWithParam<ErrorTextCase> { };

TEST_P(ErrorBoxText, AddsAFullStopAfterCharactersAboveIt)
{
    EXPECT_EQ(pevo::errorBoxText(QString::fromUtf16(GetParam().message)),
        QString::fromUtf16(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxText,
    testing::Values(ErrorTextCase { u"Stream read error", u"Stream read error." },
        ErrorTextCase { u"Done.", u"Done." },
        // ')' and '-' lie below the full stop, '/' and digits above it.
        ErrorTextCase { u"Cannot open (x)", u"Cannot open (x)" }, ErrorTextCase { u"a-", u"a-" },
        ErrorTextCase { u"path/", u"path/." }, ErrorTextCase { u"code 7", u"code 7." },
        ErrorTextCase { u"로그인 실패", u"로그인 실패." }, ErrorTextCase { u"", u"" }));

} // namespace
