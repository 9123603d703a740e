#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <optional>

namespace pevo {

// Where the main window goes on the screens present. Every rectangle is the
// window's inside, as QWidget::geometry gives it; frame is what the window
// manager adds around it (none until it is known). Screens are given by
// their available areas, the first being the primary one.
struct Placement {
    QRect inside;
    QSize minimum;
};

// The design size, or on a screen too small for it with its frame, what
// the screen has room for.
QSize minimumInsideSize(const QRect &available, const QMargins &frame);

// inside's size, made to fit, centred by its frame on available.
QRect centredOn(const QRect &available, const QMargins &frame, QSize inside);

// The kept geometry when it lies wholly, frame included, on one of the
// screens and is not smaller than the window allows there; else the design
// size centred on the primary screen, made to fit.
Placement placeWindow(const QList<QRect> &screens, const QMargins &frame,
    const std::optional<QRect> &kept = std::nullopt);

} // namespace pevo
