#include "storage/settings.h"

#include "pevo_config.h"
#include "storage/scrambler.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace pevo::settings {

namespace {

bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

QByteArray trimmedOfControls(const QByteArray &text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), isBlankOrControl);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlankOrControl).base();
    return first < last ? QByteArray(first, last - first) : QByteArray();
}

// Delphi's StrToIntDef(value, 0) <> 0: an optional sign, then decimal digits
// or hexadecimal ones after "$", "0x" or "0X", within 32 bits.
bool isNonZeroInteger(QByteArrayView text)
{
    bool negative = false;
    if (text.startsWith('+') || text.startsWith('-')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    int base = 10;
    if (text.startsWith('$')) {
        base = 16;
        text = text.sliced(1);
    } else if (text.startsWith("0x") || text.startsWith("0X")) {
        base = 16;
        text = text.sliced(2);
    }
    std::uint64_t magnitude = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude, base);
    if (error != std::errc() || stop != end)
        return false;
    // Hexadecimal digits may fill all 32 bits; decimal ones must fit a signed integer.
    std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    if (base == 10)
        limit = negative ? std::uint64_t { 1 } << 31 : std::numeric_limits<std::int32_t>::max();
    return magnitude <= limit && magnitude != 0;
}

} // namespace

QString filePath(const QString &currentDir)
{
    // The root directory already ends in the separator.
    if (currentDir.endsWith(QLatin1Char('/')))
        return currentDir + QLatin1String(kFileName);
    return currentDir + QLatin1Char('/') + QLatin1String(kFileName);
}

bool readFlag(const IniFile &file, const char *key)
{
    return isNonZeroInteger(file.readString(kSection, key, QByteArray()));
}

void writeFlag(IniFile &file, const char *key, bool checked)
{
    file.writeString(kSection, key, checked ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

QByteArray readCredential(const IniFile &file, const char *key)
{
    return UEncrypt::DecryptText(
        file.readString(kSection, key, QByteArray()), config::kScrambleKey);
}

void writeCredential(IniFile &file, const char *key, const QByteArray &plain)
{
    file.writeString(
        kSection, key, UEncrypt::EncryptText(trimmedOfControls(plain), config::kScrambleKey));
}

} // namespace pevo::settings
