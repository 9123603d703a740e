#pragma once

#include "platform/ini/inifile.h"

#include <QRect>
#include <optional>

// What the program keeps of its window between runs, in a section of the
// settings file of its own: the page zoom and the window's place.
namespace pevo::windowstate {

inline constexpr char kSection[] = "PEvo.window";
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

// Stored as "left,top,width,height"; nothing when missing or damaged.
std::optional<WindowGeometry> readGeometry(const IniFile &file);
void writeGeometry(IniFile &file, const WindowGeometry &geometry);

} // namespace pevo::windowstate
