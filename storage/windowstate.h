#pragma once

#include "platform/ini/inifile.h"

#include <QRect>
#include <optional>

// What the program keeps of its windows between runs, each in a section of
// the settings file of its own: the page zoom and the main window's place,
// and the history window's place.
namespace pevo::windowstate {

inline constexpr char kSection[] = "PEvo.window";
inline constexpr char kHistorySection[] = "PEvo.history";
inline constexpr char kZoom[] = "Zoom";
inline constexpr char kGeometry[] = "Geometry";
inline constexpr char kMaximized[] = "Maximized";

// Zoom percentages the file may hold; anything else reads as missing.
inline constexpr int kMinZoomPercent = 25;
inline constexpr int kMaxZoomPercent = 500;

// The zoom in percent; nothing when missing, damaged or out of range.
std::optional<int> readZoomPercent(const IniFile &file);
void writeZoomPercent(IniFile &file, int percent);

struct WindowGeometry {
    QRect normal; // the window's inside when not maximized, in desktop coordinates
    bool maximized = false;

    bool operator==(const WindowGeometry &) const = default;
};

// Stored as "left,top,width,height" in section; nothing when missing or
// damaged.
std::optional<WindowGeometry> readGeometry(const IniFile &file, const char *section = kSection);
void writeGeometry(IniFile &file, const WindowGeometry &geometry, const char *section = kSection);

} // namespace pevo::windowstate
