#pragma once

#include "storage/windowstate.h"
#include "window/layoutrule.h"

#include <QObject>
#include <QRect>
#include <optional>

class QWidget;

namespace pevo {

// A window's size, place and maximized state, kept between runs: restored
// when the window still fits wholly on a screen present, frame included,
// else centred at its design size (or smaller, on a screen too small). The
// sizes are the main window's unless given.
class WindowPlace : public QObject {
    Q_OBJECT
public:
    explicit WindowPlace(
        QWidget &window, QSize design = kDesignInsideSize, QSize smallest = kDesignInsideSize);

    // Before the first show.
    void restore(const std::optional<windowstate::WindowGeometry> &kept);
    // What to keep at close.
    windowstate::WindowGeometry current() const;
    // Places the window now; once more when the window manager has framed
    // it, as its frame is known only then.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    QSize m_design;
    QSize m_smallest;
    std::optional<QRect> m_kept;
    bool m_framePending = true;
};

} // namespace pevo
