#include "platform/ini/inifile.h"

#include "platform/atomicwrite.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/regularfile.h"
#include "platform/systemerror.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace pevo {

namespace {

// One line of the text as offsets into it.
struct Line {
    qsizetype begin;
    qsizetype contentEnd; // where the line break starts
    qsizetype end; // after the line break
};

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// CR, LF and CRLF each end a line, as the profile functions read them. A
// UTF-8 mark before the first line is not part of it.
Line lineAt(const QByteArray &text, qsizetype begin)
{
    if (begin == 0 && text.startsWith(kUtf8Mark))
        begin = kUtf8Mark.size();
    qsizetype brk = begin;
    while (brk < text.size() && text.at(brk) != '\r' && text.at(brk) != '\n')
        ++brk;
    if (brk == text.size())
        return { begin, brk, brk };
    const bool crlf = text.at(brk) == '\r' && brk + 1 < text.size() && text.at(brk + 1) == '\n';
    return { begin, brk, brk + (crlf ? 2 : 1) };
}

QByteArrayView lineBreakOf(const QByteArray &text, const Line &line)
{
    return QByteArrayView(text).sliced(line.contentEnd, line.end - line.contentEnd);
}

enum class LineKind { Blank, Section, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QByteArrayView name;
    QByteArrayView value;
    qsizetype valueOffset = 0; // within the line, where a new value goes
};

ParsedLine parseLine(QByteArrayView line)
{
    ParsedLine parsed;
    const QByteArrayView text = line.trimmed();
    if (text.isEmpty()) {
        parsed.kind = LineKind::Blank;
        return parsed;
    }
    if (text.front() == '[') {
        // A header without its closing bracket is read like any other line.
        const qsizetype close = text.lastIndexOf(']');
        if (close > 0) {
            parsed.kind = LineKind::Section;
            parsed.name = text.sliced(1, close - 1).trimmed();
            return parsed;
        }
    }
    const qsizetype equals = line.indexOf('=');
    if (equals >= 0) {
        parsed.kind = LineKind::Key;
        parsed.name = line.first(equals).trimmed();
        parsed.value = line.sliced(equals + 1).trimmed();
        // A new value keeps the blanks that the line has after the '='.
        parsed.valueOffset
            = parsed.value.isEmpty() ? equals + 1 : parsed.value.data() - line.data();
    }
    return parsed;
}

bool isLeadByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case folding is for ASCII only. The second byte of a double-byte character
// can be an ASCII letter and must match exactly, so each pair is compared whole.
bool namesMatch(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (isLeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

QByteArray unquoted(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.first(std::min(value.size(), ini::kMaxValueLength)).toByteArray();
}

// The text's first line break; a text that has none yet gets the Windows one.
QByteArray lineEndingOf(const QByteArray &text)
{
    const Line first = lineAt(text, 0);
    if (first.contentEnd == first.end)
        return QByteArrayLiteral("\r\n");
    return lineBreakOf(text, first).toByteArray();
}

bool endsWithLineBreak(const QByteArray &text)
{
    return text.endsWith('\n') || text.endsWith('\r');
}

QByteArrayView lineText(const QByteArray &text, const Line &line)
{
    return QByteArrayView(text).sliced(line.begin, line.contentEnd - line.begin);
}

// Where a key stands, as the profile functions look for it: only in the
// first section of that name, the first line with that key.
struct KeySearch {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine {};
    ParsedLine parsed; // the key's line, when found
    Line lastFilled {}; // the section's header or its last line that is not blank
};

KeySearch findKey(const QByteArray &content, QByteArrayView section, QByteArrayView key)
{
    KeySearch search;
    for (qsizetype pos = 0; pos < content.size();) {
        const Line line = lineAt(content, pos);
        pos = line.end;
        const ParsedLine parsed = parseLine(lineText(content, line));
        if (parsed.kind == LineKind::Section) {
            if (search.sectionFound)
                break;
            search.sectionFound = namesMatch(parsed.name, section);
            search.lastFilled = line;
            continue;
        }
        if (!search.sectionFound)
            continue;
        if (parsed.kind == LineKind::Key && namesMatch(parsed.name, key)) {
            search.keyFound = true;
            search.keyLine = line;
            search.parsed = parsed;
            return search;
        }
        if (parsed.kind != LineKind::Blank)
            search.lastFilled = line;
    }
    return search;
}

} // namespace

namespace ini {

QByteArray readValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
    const QByteArray &def)
{
    const KeySearch search
        = findKey(content, QByteArrayView(section).trimmed(), QByteArrayView(key).trimmed());
    if (search.keyFound)
        return unquoted(search.parsed.value);
    QByteArray fallback = def;
    while (fallback.endsWith(' '))
        fallback.chop(1);
    return fallback.left(kMaxValueLength);
}

QByteArray writeValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
    const QByteArray &value)
{
    const KeySearch search
        = findKey(content, QByteArrayView(section).trimmed(), QByteArrayView(key).trimmed());
    if (search.keyFound) {
        const qsizetype from = search.keyLine.begin + search.parsed.valueOffset;
        QByteArray result = content;
        return result.replace(from, search.keyLine.contentEnd - from, value);
    }

    const QByteArray eol = lineEndingOf(content);
    QByteArray result = content;
    if (search.sectionFound) {
        // After the section's last line that is not blank, so that blank
        // lines before the next section stay where they are. The new line
        // ends as that line does, so that its break cannot join the break of
        // the line after it (a lone CR followed by a lone LF).
        const Line &last = search.lastFilled;
        if (last.contentEnd == last.end)
            return result.insert(last.end, eol + key + '=' + value + eol);
        return result.insert(
            last.end, key + '=' + value + lineBreakOf(content, last).toByteArray());
    }
    if (!result.isEmpty() && !endsWithLineBreak(result) && result != kUtf8Mark)
        result += eol;
    return result + '[' + section + ']' + eol + key + '=' + value + eol;
}

} // namespace ini

namespace {

const QByteArray kUtf16LeMark = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeMark = QByteArrayLiteral("\xFE\xFF");

enum class Encoding { Bytes, Utf16Le, Utf16Be };

// A file's text as the line functions work on it. A UTF-16 file is held
// as UTF-8, which keeps every character of its other lines, and in which
// line breaks, brackets, blanks and '=' are the same single bytes as in
// the 8-bit code page.
struct FileText {
    QByteArray text;
    Encoding encoding = Encoding::Bytes;
    QByteArray oddByte; // a last byte that makes no UTF-16 unit, kept as it was

    bool utf16() const { return encoding != Encoding::Bytes; }
};

FileText decoded(const QByteArray &file)
{
    Encoding encoding = Encoding::Bytes;
    if (file.startsWith(kUtf16LeMark))
        encoding = Encoding::Utf16Le;
    else if (file.startsWith(kUtf16BeMark))
        encoding = Encoding::Utf16Be;
    else
        return { file, Encoding::Bytes, {} };
    // Both marks are two bytes long.
    const qsizetype units = (file.size() - 2) / 2;
    QString wide(units, Qt::Uninitialized);
    if (encoding == Encoding::Utf16Le)
        qFromLittleEndian<char16_t>(file.constData() + 2, units, wide.data());
    else
        qFromBigEndian<char16_t>(file.constData() + 2, units, wide.data());
    return { wide.toUtf8(), encoding, file.size() % 2 != 0 ? file.right(1) : QByteArray() };
}

// QString::fromUtf8 drops a leading U+FEFF; in a UTF-16 file's text that is
// a character of the first line, after the file's own mark.
QString fromText(const QByteArray &text)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(text);
}

QByteArray encoded(const FileText &file)
{
    if (!file.utf16())
        return file.text;
    const QString wide = fromText(file.text);
    const bool little = file.encoding == Encoding::Utf16Le;
    QByteArray bytes = little ? kUtf16LeMark : kUtf16BeMark;
    bytes.resize(2 + 2 * wide.size());
    if (little)
        qToLittleEndian<char16_t>(wide.utf16(), wide.size(), bytes.data() + 2);
    else
        qToBigEndian<char16_t>(wide.utf16(), wide.size(), bytes.data() + 2);
    return bytes + file.oddByte;
}

// Names and values are CP949 outside; in a UTF-16 file's text, UTF-8.
QByteArray intoText(const FileText &file, const QByteArray &text8)
{
    return file.utf16() ? cp949::toUnicode(text8).toUtf8() : text8;
}

QByteArray outOfText(const FileText &file, const QByteArray &text)
{
    if (!file.utf16())
        return text;
    return cp949::fromUnicode(fromText(text)).left(ini::kMaxValueLength);
}

} // namespace

namespace ini {

QByteArray readFileValue(
    const QByteArray &file, const QByteArray &section, const QByteArray &key, const QByteArray &def)
{
    const FileText text = decoded(file);
    return outOfText(text,
        readValue(text.text, intoText(text, section), intoText(text, key), intoText(text, def)));
}

QByteArray writeFileValue(const QByteArray &file, const QByteArray &section, const QByteArray &key,
    const QByteArray &value)
{
    FileText text = decoded(file);
    text.text = writeValue(
        text.text, intoText(text, section), intoText(text, key), intoText(text, value));
    return encoded(text);
}

bool holdsKey(const QByteArray &file, const QByteArray &section, const QByteArray &key)
{
    const FileText text = decoded(file);
    return findKey(text.text, QByteArrayView(intoText(text, section)).trimmed(),
        QByteArrayView(intoText(text, key)).trimmed())
        .keyFound;
}

} // namespace ini

namespace {

enum class FileRead { Missing, Done, Failed };

// The whole file. Anything but a regular file fails at once: a FIFO would
// hold the window until some writer appeared.
FileRead readWholeFile(const QString &path, QByteArray &content, QString *reason = nullptr)
{
    const int fd = openRegularFile(path);
    if (fd < 0) {
        if (reason)
            *reason = systemErrorText(errno);
        return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return FileRead::Failed;
    }
    content = file.readAll();
    if (file.error() == QFileDevice::NoError)
        return FileRead::Done;
    if (reason)
        *reason = file.errorString();
    return FileRead::Failed;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QByteArray IniFile::readString(
    const QByteArray &section, const QByteArray &key, const QByteArray &def) const
{
    QByteArray content;
    if (readWholeFile(m_path, content) != FileRead::Done)
        content.clear();
    return ini::readFileValue(content, section, key, def);
}

void IniFile::writeString(const QByteArray &section, const QByteArray &key, const QByteArray &value,
    const std::optional<ini::SecretKey> &secret)
{
    QByteArray content;
    // Writing without the old lines would lose them.
    QString reason;
    if (readWholeFile(m_path, content, &reason) == FileRead::Failed)
        throw Error(QStringLiteral("Unable to write to %1: %2").arg(m_path, reason));

    const QByteArray updated = ini::writeFileValue(content, section, key, value);
    AtomicWriteOptions options;
    options.ownerOnly = secret && ini::holdsKey(updated, secret->section, secret->key);
    // A file the user may write in a folder they may not keeps working, as
    // it does for the profile functions; it is then written in place.
    options.directWriteFallback = true;
    const AtomicWriteResult result = atomicWrite(m_path, updated, options);
    if (!result.ok())
        throw Error(QStringLiteral("Unable to write to %1: %2").arg(m_path, result.reason));
}

} // namespace pevo
