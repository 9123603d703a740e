#include "app/layoutrule.h"

namespace pevo {

Layout layoutFor(QSize inside, int listHeight)
{
    Layout layout;
    layout.browser = QSize(inside.width(), inside.height() - kStripBelowBrowser);
    layout.listTop = layout.browser.height() + 5;
    layout.panelTop = layout.listTop;
    layout.counterTop = layout.listTop + listHeight + 3;
    return layout;
}

} // namespace pevo
