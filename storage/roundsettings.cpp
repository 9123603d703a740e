#include "storage/roundsettings.h"

#include "storage/settings.h"

namespace pevo::roundsettings {

bool readNewEachDay(const IniFile &file)
{
    return file.readString(kSection, kNewEachDay, QByteArray()).trimmed() == "1";
}

void writeNewEachDay(IniFile &file, bool on)
{
    // The file holds the password too; it stays private whatever is written.
    file.writeString(kSection, kNewEachDay, on ? QByteArrayLiteral("1") : QByteArrayLiteral("0"),
        ini::SecretKey { settings::kSection, settings::kPassWd });
}

} // namespace pevo::roundsettings
