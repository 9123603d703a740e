#pragma once

#include <QByteArray>

namespace pevo {

class EmbeddedWB;

// The markup of the page now shown (inside its root element) as 8-bit text,
// in the form the page markers are written for.
QByteArray pageText(EmbeddedWB &browser);

} // namespace pevo
