// Feeds arbitrary bytes to the settings-file reader and writer and to the
// scrambler, checking what must hold for every input.
#include "platform/error.h"
#include "platform/ini/inifile.h"
#include "storage/scrambler.h"
#include "storage/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The input is a whole file: 8-bit text, or UTF-16 after its mark.
void fuzzIni(const QByteArray &file)
{
    namespace ini = pevo::ini;
    namespace settings = pevo::settings;
    const char *const keys[]
        = { settings::kSaveDat, settings::kAutoLogin, settings::kLoginId, settings::kPassWd };
    for (const char *key : keys) {
        const QByteArray before = ini::readFileValue(file, settings::kSection, key, "");
        check(before.size() <= ini::kMaxValueLength);

        const QByteArray written = ini::writeFileValue(file, settings::kSection, key, "4142");
        check(ini::readFileValue(written, settings::kSection, key, "-") == "4142");
        check(ini::holdsKey(written, settings::kSection, key));
        // A UTF-16 file stays one.
        check(written.startsWith("\xFF\xFE") == file.startsWith("\xFF\xFE"));
        // Other keys and other sections read as they did.
        for (const char *other : keys) {
            if (other != key)
                check(ini::readFileValue(written, settings::kSection, other, "-")
                    == ini::readFileValue(file, settings::kSection, other, "-"));
        }
        check(ini::readFileValue(written, "Other", key, "-")
            == ini::readFileValue(file, "Other", key, "-"));
    }
}

void fuzzScrambler(const QByteArray &data)
{
    const QByteArray evenPart = data.left(data.size() / 2 * 2);
    try {
        const QByteArray bytes = UEncrypt::HexToStr(data);
        check(bytes.size() == data.size() / 2);
        check(UEncrypt::StrToHex(bytes) == evenPart.toUpper());
        check(UEncrypt::DecryptText(data, 0x1234).size() == bytes.size());
    } catch (const pevo::Error &) {
        // Malformed hexadecimal is refused, never half decoded.
    }
    check(UEncrypt::DecryptText(UEncrypt::EncryptText(data, 0xC35A), 0xC35A) == data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    fuzzIni(input);
    fuzzScrambler(input);
    return 0;
}
