#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace pevo {

// What would keep the window from opening, found before the toolkit starts
// (which would abort with its own text, or end without one), as one line
// for the user; empty when nothing does.
// - No display: neither DISPLAY nor WAYLAND_DISPLAY is set, and no platform
//   is chosen by QT_QPA_PLATFORM or -platform among arguments.
// - root without the web engine's sandbox turned off
//   (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox in
//   QTWEBENGINE_CHROMIUM_FLAGS): the engine refuses to start there.
QString whyNoWindow(
    const QStringList &arguments, const QProcessEnvironment &environment, bool runningAsRoot);

// The same for this process.
QString whyNoWindow(const QStringList &arguments);

} // namespace pevo
