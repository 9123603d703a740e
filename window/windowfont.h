#pragma once

#include <QFont>

namespace pevo {

// The font of the program's windows: Tahoma at 11 pixels where the machine has
// it, otherwise a sans font with Hangul.
QFont windowFont();

} // namespace pevo
