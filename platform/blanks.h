#pragma once

#include <QByteArray>

namespace pevo {

// text without its leading and trailing bytes with codes 0 to 32. In CP949
// these are single-byte characters and never the trail byte of a pair.
QByteArray trimmedOfBlanks(const QByteArray &text);

} // namespace pevo
