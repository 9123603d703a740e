#pragma once

#include <QByteArray>
#include <QString>

namespace pevo {

// The main window's title: "PEvo - 페보 (" + version + ")"; an empty version
// leaves empty parentheses.
QString versionedCaption(const QByteArray &version);

} // namespace pevo
