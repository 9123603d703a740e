#include "storage/windowstate.h"

#include "storage/settings.h"

#include <QList>
#include <charconv>

namespace pevo::windowstate {

namespace {

// The file holds the password too; it stays private whatever is written.
ini::SecretKey passwordKey()
{
    return { settings::kSection, settings::kPassWd };
}

std::optional<int> wholeNumber(QByteArrayView text)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.isEmpty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

QByteArray read(const IniFile &file, const char *key, const char *section = kSection)
{
    return file.readString(section, key, QByteArray()).trimmed();
}

} // namespace

std::optional<int> readZoomPercent(const IniFile &file)
{
    const std::optional<int> percent = wholeNumber(read(file, kZoom));
    if (!percent || *percent < kMinZoomPercent || *percent > kMaxZoomPercent)
        return std::nullopt;
    return percent;
}

void writeZoomPercent(IniFile &file, int percent)
{
    file.writeString(kSection, kZoom, QByteArray::number(percent), passwordKey());
}

std::optional<WindowGeometry> readGeometry(const IniFile &file, const char *section)
{
    const QList<QByteArray> parts = read(file, kGeometry, section).split(',');
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> n = wholeNumber(parts[i].trimmed());
        if (!n)
            return std::nullopt;
        numbers[i] = *n;
    }
    // Within what a widget may measure (the toolkit's QWIDGETSIZE_MAX), so
    // that the edges, and the frame around them, are still coordinates.
    constexpr int kLargest = (1 << 24) - 1;
    for (const int n : numbers) {
        if (n < -kLargest || n > kLargest)
            return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    WindowGeometry geometry;
    geometry.normal = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    geometry.maximized = wholeNumber(read(file, kMaximized, section)).value_or(0) != 0;
    return geometry;
}

void writeGeometry(IniFile &file, const WindowGeometry &geometry, const char *section)
{
    const QRect &r = geometry.normal;
    file.writeString(section, kGeometry,
        QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ','
            + QByteArray::number(r.width()) + ',' + QByteArray::number(r.height()),
        passwordKey());
    file.writeString(section, kMaximized, geometry.maximized ? "1" : "0", passwordKey());
}

} // namespace pevo::windowstate
