#include "lists/friendfilter.h"

#include <QTreeWidget>
#include <array>

namespace pevo {
namespace {

constexpr char16_t kFirstSyllable = 0xAC00;
constexpr char16_t kLastSyllable = 0xD7A3;
// Syllables come in blocks of 21 vowels times 28 finals per initial.
constexpr int kSyllablesPerInitial = 21 * 28;
constexpr char16_t kFirstConsonant = 0x3131; // ㄱ
constexpr char16_t kLastConsonant = 0x314E; // ㅎ

// For each compatibility consonant from ㄱ to ㅎ, the syllables' initial it
// stands for; -1 for the clusters that only end a syllable (ㄳ, ㄵ, ...).
constexpr std::array<int, kLastConsonant - kFirstConsonant + 1> kInitialOf {
    0, 1, -1, 2, -1, -1, 3, 4, 5, // ㄱ ㄲ ㄳ ㄴ ㄵ ㄶ ㄷ ㄸ ㄹ
    -1, -1, -1, -1, -1, -1, -1, // ㄺ ㄻ ㄼ ㄽ ㄾ ㄿ ㅀ
    6, 7, 8, -1, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, // ㅁ ㅂ ㅃ ㅄ ㅅ ㅆ ㅇ ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ
};

// The initial a query letter stands for, or -1.
int initialOf(char16_t letter)
{
    if (letter < kFirstConsonant || letter > kLastConsonant)
        return -1;
    return kInitialOf[letter - kFirstConsonant];
}

bool letterMatches(QChar nameLetter, QChar queryLetter, int queryInitial)
{
    if (nameLetter == queryLetter || nameLetter.toCaseFolded() == queryLetter)
        return true;
    const char16_t n = nameLetter.unicode();
    return queryInitial >= 0 && n >= kFirstSyllable && n <= kLastSyllable
        && (n - kFirstSyllable) / kSyllablesPerInitial == queryInitial;
}

// The query folded once, with each letter's initial, so that the scan over
// many names does no work on it.
struct Query {
    explicit Query(QStringView text)
    {
        letters.reserve(text.size());
        initials.reserve(text.size());
        for (QChar letter : text) {
            letters.append(letter.toCaseFolded());
            initials.append(initialOf(letter.unicode()));
        }
    }

    bool matches(QStringView name) const
    {
        const qsizetype length = letters.size();
        for (qsizetype start = 0; start + length <= name.size(); ++start) {
            qsizetype i = 0;
            while (i < length && letterMatches(name[start + i], letters[i], initials[i]))
                ++i;
            if (i == length)
                return true;
        }
        return false;
    }

    QList<QChar> letters;
    QList<int> initials;
};

} // namespace

bool friendNameMatches(QStringView name, QStringView query)
{
    return Query(query).matches(name);
}

QList<int> matchingFriendRows(const QStringList &names, QStringView query)
{
    const Query compiled(query);
    QList<int> rows;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (compiled.matches(names[i]))
            rows.append(static_cast<int>(i));
    }
    return rows;
}

int filterFriendRows(QTreeWidget *list, QStringView query)
{
    const Query compiled(query);
    // Hiding a row costs the view far more than matching it; most keys
    // change few rows.
    const bool updates = list->updatesEnabled();
    list->setUpdatesEnabled(false);
    int matching = 0;
    const int count = list->topLevelItemCount();
    // By row number: QTreeWidgetItem::isHidden first looks the item's row up.
    for (int i = 0; i < count; ++i) {
        const bool matches = compiled.matches(list->topLevelItem(i)->text(0));
        if (list->isRowHidden(i, {}) == matches)
            list->setRowHidden(i, {}, !matches);
        matching += matches ? 1 : 0;
    }
    list->setUpdatesEnabled(updates);
    return matching;
}

} // namespace pevo
