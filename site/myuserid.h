#pragma once

#include <QByteArray>

namespace pevo {

// The logged-in member's id from the script line that assigns it
// (myuser_id="...";) in the friend page's markup.
QByteArray extractMyUserId(const QByteArray &page);

} // namespace pevo
