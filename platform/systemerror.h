#pragma once

#include <QString>

namespace pevo {

// The operating system's text for an errno value, as the error messages
// that name a file carry it ("No such file or directory").
QString systemErrorText(int code);

} // namespace pevo
