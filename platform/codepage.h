#pragma once

#include <QByteArray>
#include <QString>

// Conversions between Qt's UTF-16 strings and the program's 8-bit texts in
// the Korean code page 949.
namespace pevo::cp949 {

// Characters that code page 949 cannot hold become '?', as the Windows
// conversion does with its default character.
QByteArray fromUnicode(const QString &text);

// Byte sequences that are not valid CP949 become U+FFFD.
QString toUnicode(const QByteArray &text);

} // namespace pevo::cp949
