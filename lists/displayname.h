#pragma once

#include <QString>

namespace pevo {

// The name as a reader sees it: HTML character references ("&amp;",
// "&#54168;", "&#xD398;") replaced by their characters in one pass.
// References that are unknown, unterminated or name no character stay as
// they are. Only for showing: rows keep the name as the page gave it.
QString decodeCharacterReferences(const QString &text);

} // namespace pevo
