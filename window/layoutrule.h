#pragma once

#include <QSize>

namespace pevo {

// Where the resize rule puts things for a given inside size of the window.
// The round's strip takes the bottom row; above it the browser spans the
// inside width and leaves a 146-pixel strip below it (at the design size,
// 936 x 710 inside, that is a 936 x 542 browser); the lists and panels sit 5
// pixels below the browser and the counters 3 pixels below the lists.
struct Layout {
    QSize browser;
    int listTop = 0;
    int panelTop = 0;
    int counterTop = 0;
    // The author-page button's left edge: where it was designed, or on a
    // window narrower than the design as far left as keeps it whole.
    int buttonLeft = 0;
    int roundStripTop = 0;
};

inline constexpr int kRoundStripHeight = 22;
inline constexpr QSize kDesignInsideSize { 936, 688 + kRoundStripHeight };
inline constexpr int kStripBelowBrowser = 146;
inline constexpr int kListHeight = 113;
inline constexpr int kButtonLeft = 764;
inline constexpr int kButtonRightGap = 20 + 152; // the gap to the right edge, and its width

Layout layoutFor(QSize inside, int listHeight = kListHeight);

} // namespace pevo
