#pragma once

#include <QByteArray>
#include <QString>

namespace pevo {

namespace ini {

// GetPrivateProfileStringA reads into a 2048-byte buffer, terminator included.
inline constexpr qsizetype kMaxValueLength = 2047;

// The value of key in the first section named section within the INI text
// content, read as GetPrivateProfileStringA does: names match without regard
// to ASCII case, blanks around names and values are dropped, one pair of
// matching quotes around the value is removed and the value is cut to
// kMaxValueLength bytes. A missing key gives def without its trailing spaces.
QByteArray readValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
    const QByteArray &def);

// content with key set to value, as WritePrivateProfileStringA leaves a file:
// an existing key's line gets the new value in place, a missing key is added
// to the end of its section, a missing section to the end of the text. Every
// other line is kept byte for byte; new lines take the text's line ending.
QByteArray writeValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
    const QByteArray &value);

} // namespace ini

// A settings file in the 8-bit code page. Nothing is cached: every read opens
// the file and every write replaces it at once.
class IniFile {
public:
    explicit IniFile(QString path);

    QString path() const { return m_path; }

    // A missing or unreadable file reads as empty.
    QByteArray readString(
        const QByteArray &section, const QByteArray &key, const QByteArray &def) const;

    // Replaces the whole file atomically; a new file is made readable by its
    // owner only. Throws pevo::Error "Unable to write to <path>" on failure.
    void writeString(const QByteArray &section, const QByteArray &key, const QByteArray &value);

private:
    QString m_path;
};

} // namespace pevo
