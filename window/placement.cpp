#include "window/placement.h"

#include <algorithm>

namespace pevo {
namespace {

QRect withFrame(const QRect &inside, const QMargins &frame)
{
    return inside.marginsAdded(frame);
}

QSize roomInside(const QRect &available, const QMargins &frame)
{
    return available.marginsRemoved(frame).size();
}

} // namespace

QSize minimumInsideSize(const QRect &available, const QMargins &frame, QSize smallest)
{
    return smallest.boundedTo(roomInside(available, frame)).expandedTo(QSize(1, 1));
}

QRect centredOn(const QRect &available, const QMargins &frame, QSize inside)
{
    inside = inside.boundedTo(roomInside(available, frame)).expandedTo(QSize(1, 1));
    QRect outer(QPoint(), inside.grownBy(frame));
    outer.moveCenter(available.center());
    // Rounding never puts the title bar above the screen.
    outer.moveTopLeft(
        QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
    return outer.marginsRemoved(frame);
}

Placement placeWindow(const QList<QRect> &screens, const QMargins &frame,
    const std::optional<QRect> &kept, QSize design, QSize smallest)
{
    if (kept) {
        for (const QRect &available : screens) {
            const QSize minimum = minimumInsideSize(available, frame, smallest);
            if (available.contains(withFrame(*kept, frame)) && kept->width() >= minimum.width()
                && kept->height() >= minimum.height())
                return { *kept, minimum };
        }
    }
    const QRect primary = screens.value(0, QRect(QPoint(), design.grownBy(frame)));
    return { centredOn(primary, frame, design), minimumInsideSize(primary, frame, smallest) };
}

} // namespace pevo
