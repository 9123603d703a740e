#pragma once

#include <QByteArray>
#include <QString>

// Names of a user's list files in the current directory. Callers form them
// only from a user id for which isTid holds.
namespace pevo {

// Real member ids have 8 digits. A longer text is no id, and would make
// list-file names the file system cannot hold.
inline constexpr qsizetype kMaxTidLength = 20;

// A member page id: 1 to kMaxTidLength ASCII decimal digits.
bool isTid(const QByteArray &text);

QString friendListFileName(const QByteArray &myUserId);
QString visitedListFileName(const QByteArray &myUserId);

} // namespace pevo
