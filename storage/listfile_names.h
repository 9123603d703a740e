#pragma once

#include <QByteArray>
#include <QString>

// Names of a user's list files in the current directory. Callers form them
// only from a user id of decimal digits.
namespace pevo {

QString friendListFileName(const QByteArray &myUserId);
QString visitedListFileName(const QByteArray &myUserId);

} // namespace pevo
