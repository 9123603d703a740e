#include "history/friendchange.h"

#include <array>
#include <utility>

namespace pevo {
namespace {

// Stored in the file: changing a text needs a migration.
constexpr std::array<std::pair<FriendChangeKind, const char *>, 3> kKindTexts { {
    { FriendChangeKind::Joined, "joined" },
    { FriendChangeKind::Left, "left" },
    { FriendChangeKind::Renamed, "renamed" },
} };

} // namespace

QString friendChangeKindText(FriendChangeKind kind)
{
    for (const auto &[value, text] : kKindTexts) {
        if (value == kind)
            return QString::fromLatin1(text);
    }
    Q_UNREACHABLE();
}

std::optional<FriendChangeKind> friendChangeKindFromText(const QString &text)
{
    for (const auto &[value, name] : kKindTexts) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace pevo
