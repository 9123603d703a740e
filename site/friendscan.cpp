#include "site/friendscan.h"

#include "site/textops.h"

#include <QByteArrayView>
#include <algorithm>
#include <string_view>

namespace pevo {

namespace {

constexpr std::string_view kEntryStart = "<OPTION value=/pims/main/pims_main.asp?";
constexpr std::string_view kEntryEnd = ")</OPTION>";
constexpr std::string_view kTidStart = "tid=";
constexpr std::string_view kTidEnd = "&amp;inmec=ok>";
// The selection list that holds the entries, as the page text serialises it.
constexpr std::string_view kFriendSelect = "<SELECT name=onedeg";

// libstdc++ finds the pattern's first byte with memchr; the markers start
// with bytes that are rare in the page ('<' and ')'), which beats a
// skip-table search on this text.
qsizetype indexOf(std::string_view text, std::string_view pattern, qsizetype from)
{
    const size_t at = text.find(pattern, size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string_view view(QByteArrayView text)
{
    return { text.data(), size_t(text.size()) };
}

} // namespace

QList<FriendEntry> scanFriendPage(const QByteArray &page)
{
    // The scan has always cut the page down from the front after every
    // entry. Here an offset stands for that cut, so the page is read once:
    // the text from `rest` on is the page minus what would have been deleted.
    const std::string_view text(page.constData(), size_t(page.size()));

    QList<FriendEntry> rows;
    qsizetype rest = 0;
    qsizetype p = -1; // offset of the next start marker, valid while >= rest
    qsizetype e = -1; // offset of the next end marker, valid while >= rest
    for (;;) {
        if (p < rest)
            p = indexOf(text, kEntryStart, rest);
        if (p < 0)
            break;
        if (e < rest)
            e = indexOf(text, kEntryEnd, rest);
        // Without an end marker the step-by-step scan drops four bytes a pass until
        // the start markers are gone, and every such pass has an empty entry.
        if (e < 0)
            break;
        const qsizetype s = p + qsizetype(kEntryStart.size());
        // The end marker is searched from the front, so it may lie before
        // the start marker; the entry is then empty.
        const std::string_view entry = e >= s ? text.substr(s, e + 1 - s) : std::string_view();
        // Everything through ")</OP" goes; the next pass starts at "TION>".
        rest = e + 5;

        const qsizetype t = indexOf(entry, kTidStart, 0) + 1;
        const qsizetype a = indexOf(entry, kTidEnd, 0) + 1;
        const auto tid = view(text::copyView(entry, t + 4, a - t - 4));
        const auto name = view(text::copyView(entry, a + 14, qsizetype(entry.size())));
        if (std::any_of(name.begin(), name.end(), [](char c) { return uchar(c) > 32; }))
            rows.append({ bytes(name), bytes(tid) });
    }
    return rows;
}

bool isFriendPage(const QByteArray &page)
{
    const std::string_view text = view(page);
    return text.find(kFriendSelect) != std::string_view::npos
        || text.find(kEntryStart) != std::string_view::npos;
}

} // namespace pevo
