#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace pevo {

// The "FileVersion" value of the Korean string table ("041203B5") in the
// version block of the running program's own file, or an empty text.
QByteArray GetFileVersionText();

// The same for any executable: empty when the file cannot be read, is not an
// ELF file of this machine's byte order, or has no version block, no
// "041203B5" table or no "FileVersion" in it. No other table is tried.
QByteArray fileVersionTextOf(const QString &executablePath);
QByteArray fileVersionTextOf(QIODevice &executable);

// The value at path in a version block, as VerQueryValue finds it; a leading
// backslash is optional. Empty when there is no such record.
QByteArray queryVersionValue(QByteArrayView block, QByteArrayView path);

} // namespace pevo
