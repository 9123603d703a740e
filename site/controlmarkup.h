#pragma once

#include <QString>
#include <QStringView>

namespace pevo {

// Rewrites the engine's serialisation of a document (an element's
// innerHTML) into the form the page markers are written for: tag names in
// upper case, attribute values without quotes where none are needed and
// with "&amp;" for an ampersand, a valueless attribute as its bare name.
// Text, comments and the content of script-like elements stay as they are.
QString controlMarkup(QStringView engineMarkup);

} // namespace pevo
