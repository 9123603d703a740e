#pragma once

#include "window/layoutrule.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <optional>

namespace pevo {

// Where a window goes on the screens present: the main window by default,
// another with its own design and smallest sizes. Every rectangle is the
// window's inside, as QWidget::geometry gives it; frame is what the window
// manager adds around it (none until it is known). Screens are given by
// their available areas, the first being the primary one.
struct Placement {
    QRect inside;
    QSize minimum;
};

// The smallest size, or on a screen too small for it with its frame, what
// the screen has room for.
QSize minimumInsideSize(
    const QRect &available, const QMargins &frame, QSize smallest = kDesignInsideSize);

// inside's size, made to fit, centred by its frame on available.
QRect centredOn(const QRect &available, const QMargins &frame, QSize inside);

// The kept geometry when it lies wholly, frame included, on one of the
// screens and is not smaller than the window allows there; else the design
// size centred on the primary screen, made to fit.
Placement placeWindow(const QList<QRect> &screens, const QMargins &frame,
    const std::optional<QRect> &kept = std::nullopt, QSize design = kDesignInsideSize,
    QSize smallest = kDesignInsideSize);

} // namespace pevo
