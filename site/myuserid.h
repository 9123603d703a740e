#pragma once

#include <QByteArray>

namespace pevo {

// The logged-in member's id from the script line that assigns it
// (myuser_id="...";) in the friend page's markup.
QByteArray extractMyUserId(const QByteArray &page);

// True when the page assigns a non-empty id that way; a page without it
// (an error page, a busy service) must not be read as the user's.
bool hasMyUserId(const QByteArray &page);

} // namespace pevo
