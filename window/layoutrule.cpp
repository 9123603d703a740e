#include "window/layoutrule.h"

#include <algorithm>

namespace pevo {

Layout layoutFor(QSize inside, int listHeight)
{
    Layout layout;
    const int above = inside.height() - kRoundStripHeight;
    layout.browser = QSize(inside.width(), above - kStripBelowBrowser);
    layout.listTop = layout.browser.height() + 5;
    layout.panelTop = layout.listTop;
    layout.counterTop = layout.listTop + listHeight + 3;
    layout.buttonLeft = std::min(kButtonLeft, inside.width() - kButtonRightGap);
    layout.roundStripTop = above;
    return layout;
}

} // namespace pevo
