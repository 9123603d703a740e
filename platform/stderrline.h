#pragma once

#include <QString>

namespace pevo {

// Tells the user one line on standard error, as "pevo: <line>": what a run
// without a window to show it in could not do.
void tellOnStderr(const QString &line);

} // namespace pevo
