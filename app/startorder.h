#pragma once

#include <QTimer>
#include <QWidget>

namespace pevo {

// Shows the main window from the message loop rather than before it starts:
// the engine's first tasks, the notice page's request among them, then run
// before the window's first layout and paint instead of after them.
inline void showFromTheLoop(QWidget &window)
{
    QTimer::singleShot(0, &window, [&window] { window.show(); });
}

} // namespace pevo
