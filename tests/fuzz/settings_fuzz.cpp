// Feeds arbitrary bytes to the settings-file reader and writer and to the
// scrambler, checking what must hold for every input.
#include "platform/error.h"
#include "platform/ini/inifile.h"
#include "storage/scrambler.h"
#include "storage/settings.h"
#include "tests/fuzz/fuzzcheck.h"

#include <cstddef>
#include <cstdint>

namespace {

// The input is a whole file: 8-bit text, or UTF-16 after its mark.
void fuzzIni(const QByteArray &file)
{
    namespace ini = pevo::ini;
    namespace settings = pevo::settings;
    const char *const keys[]
        = { settings::kSaveDat, settings::kAutoLogin, settings::kLoginId, settings::kPassWd };
    for (const char *key : keys) {
        const QByteArray before = ini::readFileValue(file, settings::kSection, key, "");
        FUZZ_CHECK(before.size() <= ini::kMaxValueLength);

        const QByteArray written = ini::writeFileValue(file, settings::kSection, key, "4142");
        FUZZ_CHECK(ini::readFileValue(written, settings::kSection, key, "-") == "4142");
        FUZZ_CHECK(ini::holdsKey(written, settings::kSection, key));
        // A UTF-16 file stays one.
        FUZZ_CHECK(written.startsWith("\xFF\xFE") == file.startsWith("\xFF\xFE"));
        // Other keys and other sections read as they did.
        for (const char *other : keys) {
            if (other != key)
                FUZZ_CHECK(ini::readFileValue(written, settings::kSection, other, "-")
                    == ini::readFileValue(file, settings::kSection, other, "-"));
        }
        FUZZ_CHECK(ini::readFileValue(written, "Other", key, "-")
            == ini::readFileValue(file, "Other", key, "-"));
    }
}

void fuzzScrambler(const QByteArray &data)
{
    const QByteArray evenPart = data.left(data.size() / 2 * 2);
    try {
        const QByteArray bytes = UEncrypt::HexToStr(data);
        FUZZ_CHECK(bytes.size() == data.size() / 2);
        FUZZ_CHECK(UEncrypt::StrToHex(bytes) == evenPart.toUpper());
        FUZZ_CHECK(UEncrypt::DecryptText(data, 0x1234).size() == bytes.size());
    } catch (const pevo::Error &) {
        // Malformed hexadecimal is refused, never half decoded.
    }
    FUZZ_CHECK(UEncrypt::DecryptText(UEncrypt::EncryptText(data, 0xC35A), 0xC35A) == data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    fuzzIni(input);
    fuzzScrambler(input);
    return 0;
}
