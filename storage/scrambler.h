#pragma once

#include "pevo_config.h"

#include <QByteArray>
#include <cstdint>

// Keeps the stored ID and password from being readable at a glance. This is
// not encryption: anyone with the program can undo it.
namespace UEncrypt {

// Two upper-case hexadecimal digits per byte, high four bits first.
QByteArray StrToHex(const QByteArray &bytes);

// The bytes that pairs of hexadecimal digits (either case) denote; a last odd
// digit is ignored. Throws pevo::Error "'$<pair>' is not a valid integer
// value" at the first pair that is not two hexadecimal digits.
QByteArray HexToStr(const QByteArray &hex);

// Scrambles every byte with a 16-bit running key that advances with the
// scrambled byte; returns the result in StrToHex form.
QByteArray EncryptText(const QByteArray &text, std::uint16_t key,
    std::uint16_t multiplier = pevo::config::kScrambleMultiplier,
    std::uint16_t addend = pevo::config::kScrambleAddend);

// Undoes EncryptText with the same key and constants. A wrong key is not
// detected; only malformed hexadecimal throws, as in HexToStr.
QByteArray DecryptText(const QByteArray &hex, std::uint16_t key,
    std::uint16_t multiplier = pevo::config::kScrambleMultiplier,
    std::uint16_t addend = pevo::config::kScrambleAddend);

} // namespace UEncrypt
