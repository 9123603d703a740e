#pragma once

#include "platform/ini/inifile.h"

// The daily round's choice, in a section of the settings file of its own.
namespace pevo::roundsettings {

inline constexpr char kSection[] = "PEvo.round";
inline constexpr char kNewEachDay[] = "NewEachDay";

// "매일 새로 시작": "1" is on; anything else, or nothing, is off.
bool readNewEachDay(const IniFile &file);
void writeNewEachDay(IniFile &file, bool on);

} // namespace pevo::roundsettings
