#include "history/visit.h"

#include <array>
#include <utility>

namespace pevo {
namespace {

// Stored in the file: changing a text needs a migration.
constexpr std::array<std::pair<VisitStart, const char *>, 5> kStartTexts { {
    { VisitStart::Random, "random" },
    { VisitStart::DoubleClick, "double-click" },
    { VisitStart::Enter, "enter" },
    { VisitStart::Menu, "menu" },
    { VisitStart::Next, "next" },
} };

} // namespace

QString visitStartText(VisitStart start)
{
    for (const auto &[value, text] : kStartTexts) {
        if (value == start)
            return QString::fromLatin1(text);
    }
    Q_UNREACHABLE();
}

std::optional<VisitStart> visitStartFromText(const QString &text)
{
    for (const auto &[value, name] : kStartTexts) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace pevo
