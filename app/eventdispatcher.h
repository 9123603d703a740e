#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace pevo {

// The program waits for pages in event loops nested inside any event it
// handles. The GLib event dispatcher does not dispatch a source again while
// one of its events is being handled, so such a wait would never see the
// engine's next event; Qt's own dispatcher has no such limit. Call before
// the application object exists.
inline void useNestableEventDispatcher()
{
    qputenv("QT_NO_GLIB", "1");
}

} // namespace pevo
