#pragma once

#include <QByteArray>

namespace pevo {

class EmbeddedWB;

// The markup of the page now shown (inside its root element) as 8-bit text,
// in the form the page markers are written for.
QByteArray pageText(EmbeddedWB &browser);

// As much of the same as the logged-in member's id needs (myuserid.h): the
// text up to the id's end marker, or the whole text when the markers are
// not both there. The id and whether there is one come out as from the
// whole text; a page that lists every friend is not read whole for it.
QByteArray pageTextToMyUserId(EmbeddedWB &browser);

} // namespace pevo
