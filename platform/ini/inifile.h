#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pevo {

namespace ini {

// GetPrivateProfileStringA reads into a 2048-byte buffer, terminator included.
inline constexpr qsizetype kMaxValueLength = 2047;

// The value of key in the first section named section within the INI text
// content, read as GetPrivateProfileStringA does: names match without regard
// to ASCII case, blanks around names and values are dropped, one pair of
// matching quotes around the value is removed and the value is cut to
// kMaxValueLength bytes. A missing key gives def without its trailing spaces.
// CR, LF and CRLF each end a line; a UTF-8 mark before the first is skipped.
QByteArray readValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
    const QByteArray &def);

// content with key set to value, as WritePrivateProfileStringA leaves a file:
// an existing key's line gets the new value in place, a missing key is added
// to the end of its section, a missing section to the end of the text. Every
// other line is kept byte for byte. A new line ends like the line before it,
// or else like the text's first line.
QByteArray writeValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
    const QByteArray &value);

// readValue and writeValue on the whole content of a file. A file that
// starts with a UTF-16 mark (FF FE little-endian, FE FF big-endian) holds
// UTF-16 text and is written back in the same byte order; any other holds
// 8-bit text. Names and values are CP949 bytes either way.
QByteArray readFileValue(const QByteArray &file, const QByteArray &section, const QByteArray &key,
    const QByteArray &def);
QByteArray writeFileValue(const QByteArray &file, const QByteArray &section, const QByteArray &key,
    const QByteArray &value);

// Whether readFileValue would find key rather than give the default.
bool holdsKey(const QByteArray &file, const QByteArray &section, const QByteArray &key);

// A key whose value others must not read.
struct SecretKey {
    QByteArray section;
    QByteArray key;
};

} // namespace ini

// A settings file in the 8-bit code page. Nothing is cached: every read opens
// the file and every write replaces it at once.
class IniFile {
public:
    explicit IniFile(QString path);

    QString path() const { return m_path; }

    // A missing or unreadable file, or one that is not a regular file, reads
    // as empty.
    QByteArray readString(
        const QByteArray &section, const QByteArray &key, const QByteArray &def) const;

    // Replaces the whole file atomically, or writes it in place when only its
    // folder is read-only. A new file is made readable by its owner only, and
    // so is every file that holds secret after the write; any other keeps its
    // mode. A symbolic link is written through only when it is the user's
    // own (see saveTargetOf). Throws pevo::Error "Unable to write to
    // <path>: <reason>" on failure.
    void writeString(const QByteArray &section, const QByteArray &key, const QByteArray &value,
        const std::optional<ini::SecretKey> &secret = std::nullopt);

private:
    QString m_path;
};

} // namespace pevo
