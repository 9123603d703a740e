// Feeds arbitrary bytes to the code-page conversions, both as CP949 text and
// as UTF-16 code units, checking what must hold for every input.
#include "platform/codepage.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QChar>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// One entry per character: a surrogate pair is one, an unpaired surrogate too.
std::vector<char32_t> characters(const QString &text)
{
    std::vector<char32_t> result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            result.push_back(c.unicode());
        }
    }
    return result;
}

// Every character comes back as itself or as one '?'; none is lost or
// swallows its neighbour.
void fuzzFromUnicode(const QString &wide)
{
    const QByteArray bytes = pevo::cp949::fromUnicode(wide);
    const std::vector<char32_t> original = characters(wide);
    const std::vector<char32_t> back = characters(pevo::cp949::toUnicode(bytes));
    FUZZ_CHECK(back.size() == original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
        FUZZ_CHECK(back[i] == original[i] || back[i] == U'?');
}

// Whatever decodes without a replacement character encodes to the same bytes.
void fuzzToUnicode(const QByteArray &bytes)
{
    const QString wide = pevo::cp949::toUnicode(bytes);
    FUZZ_CHECK(wide.size() <= bytes.size());
    if (!wide.contains(QChar::ReplacementCharacter))
        FUZZ_CHECK(pevo::cp949::fromUnicode(wide) == bytes);
    // Nothing refused swallows the line break after it.
    FUZZ_CHECK(pevo::cp949::toUnicode(bytes + '\n') == wide + u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Copies of exactly the input's size, so that a read past the end is seen.
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    fuzzToUnicode(bytes);

    QString wide(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < wide.size(); ++i)
        wide[i] = QChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    fuzzFromUnicode(wide);
    return 0;
}
