#include "lists/taborder.h"

#include <QWidget>
#include <algorithm>

namespace pevo {
namespace {

bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QWidget *directChildOf(const QWidget &parent, QWidget *widget)
{
    while (widget && widget->parentWidget() != &parent)
        widget = widget->parentWidget();
    return widget;
}

// One place: the sibling and the widgets Tab stops at for it.
struct Place {
    QWidget *sibling;
    QList<QWidget *> stops;
};

QList<Place> places(const QWidget &parent)
{
    QList<Place> result;
    // The chain is a ring through the parent's window; the bound only guards
    // against a broken one.
    int left = 100000;
    for (QWidget *w = parent.nextInFocusChain(); w && w != &parent && left > 0;
         w = w->nextInFocusChain(), --left) {
        if (!takesTabFocus(w))
            continue;
        QWidget *sibling = directChildOf(parent, w);
        if (!sibling || sibling->isWindow())
            continue;
        auto place = std::find_if(
            result.begin(), result.end(), [&](const Place &p) { return p.sibling == sibling; });
        if (place == result.end()) {
            result.append(Place { sibling, {} });
            place = result.end() - 1;
        }
        // A sibling that takes the focus itself, or hands it on (the
        // browser), moves as one; a panel moves with the controls in it.
        if (takesTabFocus(sibling) || sibling->focusProxy()) {
            if (place->stops.isEmpty())
                place->stops.append(sibling);
        } else {
            place->stops.append(w);
        }
    }
    return result;
}

} // namespace

QList<QWidget *> tabOrderSiblings(const QWidget &parent)
{
    QList<QWidget *> siblings;
    for (const Place &place : places(parent))
        siblings.append(place.sibling);
    return siblings;
}

int tabOrderPlace(const QWidget &child)
{
    const QWidget *parent = child.parentWidget();
    if (!parent)
        return -1;
    return static_cast<int>(tabOrderSiblings(*parent).indexOf(const_cast<QWidget *>(&child)));
}

void moveToTabOrderPlace(QWidget &child, int place)
{
    QWidget *parent = child.parentWidget();
    if (!parent)
        return;
    QList<Place> order = places(*parent);
    const auto at = std::find_if(
        order.begin(), order.end(), [&](const Place &p) { return p.sibling == &child; });
    if (at == order.end())
        return;
    const Place moving = *at;
    order.erase(at);
    order.insert(std::clamp<qsizetype>(place, 0, order.size()), moving);
    QList<QWidget *> stops;
    for (const Place &p : order)
        stops.append(p.stops);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace pevo
