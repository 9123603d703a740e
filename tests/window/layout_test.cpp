#include "window/errorbox.h"
#include "window/layoutrule.h"
#include "window/placement.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

struct LayoutCase {
    QSize inside;
    QSize browser;
    int listTop;
    int counterTop;
    int buttonLeft = 764;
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
    EXPECT_EQ(layout.buttonLeft, c.buttonLeft);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutRule,
    testing::Values(
        // The design size gives the designed places, the round's row below.
        LayoutCase { { 936, 710 }, { 936, 542 }, 547, 663 },
        // Extra width goes to the browser only.
        LayoutCase { { 1400, 710 }, { 1400, 542 }, 547, 663 },
        // Extra height goes to the browser; the strip moves down.
        LayoutCase { { 936, 1022 }, { 936, 854 }, 859, 975 },
        // Below the design size, on a screen too small for it: the strips
        // keep their heights at the bottom and the browser gets what is left.
        // The author-page button moves left to stay whole, 20 pixels from
        // the right edge.
        LayoutCase { { 845, 649 }, { 845, 481 }, 486, 602, 673 },
        LayoutCase { { 796, 596 }, { 796, 428 }, 433, 549, 624 }));

struct PlacementCase {
    const char *name;
    QList<QRect> screens; // available areas, the primary first
    QMargins frame;
    std::optional<QRect> kept;
    QRect inside;
    QSize minimum;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowPlacement : public testing::TestWithParam<PlacementCase> { };

TEST_P(WindowPlacement, LiesWhollyOnAScreen)
{
    const PlacementCase &c = GetParam();
    const pevo::Placement placement = pevo::placeWindow(c.screens, c.frame, c.kept);
    EXPECT_EQ(placement.inside, c.inside);
    EXPECT_EQ(placement.minimum, c.minimum);
    bool onAScreen = false;
    for (const QRect &screen : c.screens)
        onAScreen = onAScreen || screen.contains(placement.inside.marginsAdded(c.frame));
    EXPECT_TRUE(onAScreen);
}

const QMargins kFrame { 4, 30, 4, 4 }; // 944 x 744 outside at the design size
const QRect kFullHd { 0, 0, 1920, 1040 }; // below a 40-pixel panel

INSTANTIATE_TEST_SUITE_P(Screens, WindowPlacement,
    testing::Values(
        // Centred by the frame: the title bar counts.
        PlacementCase { "CentredByItsFrame", { kFullHd }, kFrame, std::nullopt,
            { 492, 178, 936, 710 }, { 936, 710 } },
        PlacementCase { "FrameNotYetKnown", { kFullHd }, {}, std::nullopt, { 492, 165, 936, 710 },
            { 936, 710 } },
        PlacementCase { "CentredOnThePrimaryOfTwo", { QRect(1920, 0, 1280, 1024), kFullHd }, kFrame,
            std::nullopt, { 2092, 170, 936, 710 }, { 936, 710 } },
        // 150 % on 1280 x 1024: 853 x 683 for the window and its frame.
        PlacementCase { "ScaledScreenTooSmall", { QRect(0, 0, 853, 683) }, kFrame, std::nullopt,
            { 4, 30, 845, 649 }, { 845, 649 } },
        PlacementCase { "OnlyTheHeightTooSmall", { QRect(0, 0, 1366, 700) }, kFrame, std::nullopt,
            { 215, 30, 936, 666 }, { 936, 666 } },
        // 200 %: far smaller than the design.
        PlacementCase { "HalfSizeScreen", { QRect(0, 0, 640, 512) }, kFrame, std::nullopt,
            { 4, 30, 632, 478 }, { 632, 478 } },
        // A kept geometry that fits comes back as it was.
        PlacementCase { "KeptFits", { kFullHd }, kFrame, QRect(100, 50, 1200, 900),
            { 100, 50, 1200, 900 }, { 936, 710 } },
        PlacementCase { "KeptOnTheSecondScreen", { kFullHd, QRect(1920, 0, 1280, 1024) }, kFrame,
            QRect(2000, 100, 1000, 800), { 2000, 100, 1000, 800 }, { 936, 710 } },
        // The kept window no longer fits: the design size, centred.
        PlacementCase { "KeptOnAScreenThatIsGone", { kFullHd }, kFrame, QRect(2000, 100, 1000, 800),
            { 492, 178, 936, 710 }, { 936, 710 } },
        PlacementCase { "KeptPartlyOffTheScreen", { kFullHd }, kFrame, QRect(1500, 50, 936, 688),
            { 492, 178, 936, 710 }, { 936, 710 } },
        PlacementCase { "KeptTitleBarAboveTheScreen", { kFullHd }, kFrame, QRect(100, 10, 936, 688),
            { 492, 178, 936, 710 }, { 936, 710 } },
        PlacementCase { "KeptLargerThanASmallerScreen", { QRect(0, 0, 853, 683) }, kFrame,
            QRect(0, 30, 1600, 900), { 4, 30, 845, 649 }, { 845, 649 } },
        PlacementCase { "KeptBelowTheMinimum", { kFullHd }, kFrame, QRect(100, 100, 400, 300),
            { 492, 178, 936, 710 }, { 936, 710 } }));

// Another window's sizes: a kept place smaller than the main window's is
// its own, one below its smallest size is not.
TEST(OwnSizesPlacement, KeepsWhatFitsItsOwnSmallestSize)
{
    const QSize design(640, 480);
    const QSize smallest(400, 300);
    const pevo::Placement centred
        = pevo::placeWindow({ kFullHd }, kFrame, std::nullopt, design, smallest);
    EXPECT_EQ(centred.inside, QRect(640, 293, 640, 480));
    EXPECT_EQ(centred.minimum, smallest);
    EXPECT_EQ(
        pevo::placeWindow({ kFullHd }, kFrame, QRect(100, 100, 450, 350), design, smallest).inside,
        QRect(100, 100, 450, 350));
    EXPECT_EQ(
        pevo::placeWindow({ kFullHd }, kFrame, QRect(100, 100, 300, 350), design, smallest).inside,
        centred.inside);
}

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
