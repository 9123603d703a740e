#include "storage/scrambler.h"

#include "platform/codepage.h"
#include "platform/error.h"

namespace UEncrypt {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::uint16_t nextKey(
    std::uint16_t running, unsigned char scrambled, std::uint16_t multiplier, std::uint16_t addend)
{
    // Reduced before the product so that 32 bits hold it without wrapping.
    const std::uint32_t sum = (std::uint32_t { running } + scrambled) & 0xFFFF;
    return static_cast<std::uint16_t>(sum * multiplier + addend);
}

} // namespace

QByteArray StrToHex(const QByteArray &bytes)
{
    QByteArray hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

QByteArray HexToStr(const QByteArray &hex)
{
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = digitValue(hex[2 * i]);
        const int low = digitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            const QString pair = pevo::cp949::toUnicode('$' + hex.mid(2 * i, 2));
            throw pevo::Error(QStringLiteral("'%1' is not a valid integer value").arg(pair));
        }
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return bytes;
}

QByteArray EncryptText(
    const QByteArray &text, std::uint16_t key, std::uint16_t multiplier, std::uint16_t addend)
{
    QByteArray scrambled(text.size(), Qt::Uninitialized);
    std::uint16_t running = key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c
            = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ (running >> 8));
        scrambled[i] = static_cast<char>(c);
        running = nextKey(running, c, multiplier, addend);
    }
    return StrToHex(scrambled);
}

QByteArray DecryptText(
    const QByteArray &hex, std::uint16_t key, std::uint16_t multiplier, std::uint16_t addend)
{
    QByteArray plain = HexToStr(hex);
    std::uint16_t running = key;
    for (char &byte : plain) {
        const auto c = static_cast<unsigned char>(byte);
        byte = static_cast<char>(c ^ (running >> 8));
        running = nextKey(running, c, multiplier, addend);
    }
    return plain;
}

} // namespace UEncrypt
