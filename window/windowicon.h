#pragma once

#include <QIcon>

namespace pevo {

// The program's id, also the name of its desktop entry, icon and metadata.
inline constexpr char kApplicationId[] = PEVO_APP_ID;

// The program's mark in every size it is drawn at.
QIcon programIcon();

} // namespace pevo
