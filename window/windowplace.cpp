#include "window/windowplace.h"

#include "window/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pevo {

WindowPlace::WindowPlace(QWidget &window, QSize design, QSize smallest)
    : QObject(&window)
    , m_window(window)
    , m_design(design)
    , m_smallest(smallest)
{
    m_window.installEventFilter(this);
}

void WindowPlace::restore(const std::optional<windowstate::WindowGeometry> &kept)
{
    if (kept)
        m_kept = kept->normal;
    place();
    // After the place, which becomes the place it returns to.
    if (kept && kept->maximized)
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
}

windowstate::WindowGeometry WindowPlace::current() const
{
    const bool maximized = m_window.isMaximized();
    return { maximized || m_window.isFullScreen() ? m_window.normalGeometry() : m_window.geometry(),
        maximized };
}

void WindowPlace::place()
{
    QList<QRect> screens;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    }
    // Asked of the window itself: the widget's copy follows only its moves.
    const QWindow *handle = m_window.windowHandle();
    const Placement placement = placeWindow(
        screens, handle ? handle->frameMargins() : QMargins(), m_kept, m_design, m_smallest);
    m_window.setMinimumSize(placement.minimum);
    if (!m_window.isMaximized() && !m_window.isFullScreen())
        m_window.setGeometry(placement.inside);
}

bool WindowPlace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Show && m_framePending
        && m_window.windowHandle()) {
        m_framePending = false;
        // A window manager frames the window before it first shows it.
        m_window.windowHandle()->installEventFilter(this);
    } else if (watched == m_window.windowHandle() && event->type() == QEvent::Expose
        && m_window.windowHandle()->isExposed()) {
        m_window.windowHandle()->removeEventFilter(this);
        place();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pevo
