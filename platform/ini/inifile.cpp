#include "platform/ini/inifile.h"

#include "platform/error.h"

#include <QByteArrayView>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <utility>

namespace pevo {

namespace {

// One line of the text as offsets into it.
struct Line {
    qsizetype begin;
    qsizetype contentEnd; // where the line break starts
    qsizetype end; // after the line break
};

Line lineAt(const QByteArray &text, qsizetype begin)
{
    const qsizetype newline = text.indexOf('\n', begin);
    if (newline < 0)
        return { begin, text.size(), text.size() };
    const bool crlf = newline > begin && text.at(newline - 1) == '\r';
    return { begin, crlf ? newline - 1 : newline, newline + 1 };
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

// A file that has no line break yet gets the Windows one.
QByteArray lineEndingOf(const QByteArray &text)
{
    const qsizetype newline = text.indexOf('\n');
    if (newline > 0 && text.at(newline - 1) == '\r')
        return QByteArrayLiteral("\r\n");
    if (newline >= 0)
        return QByteArrayLiteral("\n");
    return QByteArrayLiteral("\r\n");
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
    const QByteArray keyLine = key + '=' + value + eol;
    if (search.sectionFound) {
        // After the section's last line that is not blank, so that blank
        // lines before the next section stay where they are.
        const Line &last = search.lastFilled;
        const bool hasBreak = last.contentEnd != last.end;
        return result.insert(last.end, hasBreak ? keyLine : eol + keyLine);
    }
    if (!result.isEmpty() && !result.endsWith('\n'))
        result += eol;
    return result + '[' + section + ']' + eol + keyLine;
}

} // namespace ini

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QByteArray IniFile::readString(
    const QByteArray &section, const QByteArray &key, const QByteArray &def) const
{
    QFile file(m_path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    return ini::readValue(content, section, key, def);
}

void IniFile::writeString(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    const auto refused
        = [this] { return Error(QStringLiteral("Unable to write to %1").arg(m_path)); };

    QFile current(m_path);
    const bool exists = current.exists();
    QByteArray content;
    if (exists) {
        // Writing without the old lines would lose them.
        if (!current.open(QIODevice::ReadOnly))
            throw refused();
        content = current.readAll();
        if (current.error() != QFileDevice::NoError)
            throw refused();
        current.close();
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw refused();
    // The file holds the scrambled password; an existing file keeps its mode.
    if (!exists && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw refused();
    // A write that fails while flushing or stops short leaves no error that
    // commit() sees, and commit() would then put the cut file in place.
    const QByteArray updated = ini::writeValue(content, section, key, value);
    if (file.write(updated) != updated.size() || !file.flush()) {
        file.cancelWriting();
        throw refused();
    }
    if (!file.commit())
        throw refused();
}

} // namespace pevo
