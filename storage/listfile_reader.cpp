#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/regularfile.h"
#include "platform/systemerror.h"
#include "storage/listfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace pevo {
namespace {

const QString StreamReadError = QStringLiteral("Stream read error");
const QString InvalidStreamFormat = QStringLiteral("Invalid stream format");
const QString InvalidPropertyValue = QStringLiteral("Invalid property value");

// The program writes one sub-item per row and two columns. Far more than
// that in a small file would only cost time and memory, so it is refused.
constexpr qint32 MaxSubItemsPerRow = 64;
constexpr qsizetype MaxColumns = 64;

QString fromUtf16Le(const QByteArray &bytes)
{
    QString wide(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData(), wide.size(), wide.data());
    return wide;
}

// Reads the list stream from a device that may end anywhere: every read
// that runs past the end fails with "Stream read error", and no length is
// trusted for an allocation before its bytes have come in.
class StreamReader {
public:
    explicit StreamReader(QIODevice *device)
        : m_device(device)
    {
    }

    QByteArray take(qint64 count)
    {
        QByteArray data;
        // Grows with what actually arrives, so a false length costs at most one chunk.
        constexpr qint64 Chunk = qint64 { 64 } * 1024;
        while (data.size() < count) {
            const QByteArray part = m_device->read(std::min(Chunk, count - data.size()));
            if (part.isEmpty())
                throw Error(StreamReadError);
            data.append(part);
        }
        return data;
    }

    char peekByte()
    {
        char value = 0;
        if (m_device->peek(&value, 1) != 1)
            throw Error(StreamReadError);
        return value;
    }

    char byte() { return take(1).at(0); }

    template <typename T> T fixed() { return qFromLittleEndian<T>(take(sizeof(T)).constData()); }

    QByteArray shortString() { return take(static_cast<quint8>(byte())); }

    qint64 length32() { return fixed<quint32>(); }

private:
    QIODevice *m_device;
};

// Reads the rows block, which is in memory as a whole.
class BlockReader {
public:
    explicit BlockReader(const QByteArray &block)
        : m_block(block)
    {
    }

    // Steps over count bytes and returns where they begin.
    const char *skip(qint64 count)
    {
        if (count > m_block.size() - m_pos)
            throw Error(StreamReadError);
        const char *at = m_block.constData() + m_pos;
        m_pos += count;
        return at;
    }

    char byte() { return *skip(1); }

    template <typename T> T fixed() { return qFromLittleEndian<T>(skip(sizeof(T))); }

    // A row text: one length byte in UTF-16 code units, then the units.
    QByteArray utf16Text()
    {
        const qsizetype units = static_cast<quint8>(byte());
        QString wide(units, Qt::Uninitialized);
        qFromLittleEndian<char16_t>(skip(2 * units), units, wide.data());
        return cp949::fromUnicode(wide);
    }

private:
    const QByteArray &m_block;
    qsizetype m_pos = 0;
};

bool isIntegerTag(char tag)
{
    return tag == listtag::Int8 || tag == listtag::Int16 || tag == listtag::Int32;
}

int readInteger(StreamReader &in)
{
    switch (in.byte()) {
    case listtag::Int8:
        return in.fixed<qint8>();
    case listtag::Int16:
        return in.fixed<qint16>();
    case listtag::Int32:
        return in.fixed<qint32>();
    default:
        throw Error(InvalidPropertyValue);
    }
}

QByteArray readText(StreamReader &in)
{
    switch (in.byte()) {
    case listtag::String:
        return in.shortString();
    case listtag::LongString:
        return in.take(in.length32());
    case listtag::WideString:
        return cp949::fromUnicode(fromUtf16Le(in.take(2 * in.length32())));
    case listtag::Utf8String:
        return cp949::fromUnicode(QString::fromUtf8(in.take(in.length32())));
    default:
        throw Error(InvalidPropertyValue);
    }
}

bool readBoolean(StreamReader &in)
{
    switch (in.byte()) {
    case listtag::True:
        return true;
    case listtag::False:
        return false;
    default:
        throw Error(InvalidPropertyValue);
    }
}

void readColumnEntry(StreamReader &in, ListColumn &column)
{
    const QByteArray name = in.shortString();
    if (name == "Caption")
        column.caption = readText(in);
    else if (name == "Width")
        column.width = readInteger(in);
    else
        throw Error(QStringLiteral("Property %1 does not exist").arg(cp949::toUnicode(name)));
}

void readColumns(StreamReader &in, QList<ListColumn> &columns)
{
    if (in.byte() != listtag::Collection)
        throw Error(InvalidPropertyValue);
    if (in.peekByte() != listtag::End)
        columns.clear();
    while (in.peekByte() != listtag::End) {
        // An item may carry its index first; it plays no part.
        if (isIntegerTag(in.peekByte()))
            readInteger(in);
        if (columns.size() == MaxColumns)
            throw Error(StreamReadError);
        // The column exists before its entries are read, as in the window.
        ListColumn &column = columns.emplace_back();
        if (in.byte() != listtag::ListItem)
            throw Error(InvalidPropertyValue);
        while (in.peekByte() != listtag::End)
            readColumnEntry(in, column);
        in.byte();
    }
    in.byte();
}

void readRowsBlock(const QByteArray &block, QList<ListRow> &rows)
{
    rows.clear();
    BlockReader in(block);
    if (in.byte() != 1)
        return;
    in.fixed<quint32>(); // size estimate
    const qint32 count = in.fixed<qint32>();
    // A row record takes at least 21 bytes: the block bounds the count.
    rows.reserve(std::min<qint64>(count, block.size() / 21));
    // Each row is appended once complete; a short block keeps those before.
    for (qint32 i = 0; i < count; ++i) {
        in.skip(12); // image, state image and overlay image indexes
        const qint32 subItemCount = in.fixed<qint32>();
        if (subItemCount > MaxSubItemsPerRow)
            throw Error(StreamReadError);
        in.skip(4); // user data
        ListRow row;
        row.caption = in.utf16Text();
        for (qint32 j = 0; j < subItemCount; ++j)
            row.subItems.append(in.utf16Text());
        rows.append(std::move(row));
    }
    for (const ListRow &row : rows)
        in.skip(2 * row.subItems.size()); // sub-item image indexes
}

void readViewStyle(StreamReader &in, ListDescription &list)
{
    if (in.byte() != listtag::Ident || in.shortString() != "vsReport")
        throw Error(InvalidPropertyValue);
    list.reportView = true;
}

void readEntryValue(StreamReader &in, const QByteArray &name, ListDescription &list)
{
    if (name == "Left") {
        list.left = readInteger(in);
    } else if (name == "Top") {
        list.top = readInteger(in);
    } else if (name == "Width") {
        list.width = readInteger(in);
    } else if (name == "Height") {
        list.height = readInteger(in);
    } else if (name == "Hint") {
        list.hint = readText(in);
    } else if (name == "Columns") {
        readColumns(in, list.columns);
    } else if (name == "Items.ItemData") {
        if (in.byte() != listtag::Binary)
            throw Error(InvalidPropertyValue);
        // Read whole before the rows are touched: a short file keeps them.
        const QByteArray block = in.take(in.length32());
        readRowsBlock(block, list.rows);
    } else if (name == "MultiSelect") {
        list.multiSelect = readBoolean(in);
    } else if (name == "ReadOnly") {
        list.readOnly = readBoolean(in);
    } else if (name == "RowSelect") {
        list.rowSelect = readBoolean(in);
    } else if (name == "TabOrder") {
        list.tabOrder = readInteger(in);
    } else if (name == "ViewStyle") {
        readViewStyle(in, list);
    } else if (name == "OnDblClick" || name == "OnMouseDown") {
        // A file must not be able to name code to run.
        throw Error(InvalidPropertyValue);
    } else if (const qsizetype dot = name.indexOf('.'); dot >= 0) {
        const QByteArray head = name.left(dot);
        if (head != "Columns" && head != "Items")
            throw Error(QStringLiteral("Invalid property path"));
        throw Error(
            QStringLiteral("Property %1 does not exist").arg(cp949::toUnicode(name.mid(dot + 1))));
    } else {
        throw Error(QStringLiteral("Property %1 does not exist").arg(cp949::toUnicode(name)));
    }
}

// Positions the device at the list stream, past a header laid out like one
// entry of a 16-bit resource file.
void skipHeader(QIODevice *device)
{
    const QByteArray head = device->peek(79);
    if (head.size() < 3 || head.at(0) != '\xFF' || head.at(1) != '\x0A' || head.at(2) != '\x00')
        throw Error(InvalidStreamFormat);
    const qsizetype nameEnd = head.indexOf('\0', 3);
    // A file that ends inside the name is short; a name that fills all the
    // bytes read is not one.
    if (nameEnd < 0)
        throw Error(head.size() < 79 ? StreamReadError : InvalidStreamFormat);
    // Memory flags and size follow the name; neither is needed.
    StreamReader(device).take(nameEnd - 3 + 10);
}

[[noreturn]] void failOpen(const QString &path, int code)
{
    const QString fullPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString message
        = QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath, systemErrorText(code));
    if (code == ENOENT)
        throw ListFileMissing(message);
    throw ListFileUnavailable(message);
}

} // namespace

bool sameComponentName(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::equal(
        a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

void readListStream(
    ListDescription &list, QIODevice *device, const NameTakenCheck &nameTakenByAnotherControl)
{
    skipHeader(device);
    StreamReader in(device);
    if (in.take(4) != "TPF0")
        throw Error(InvalidStreamFormat);
    if (const auto flags = static_cast<quint8>(in.peekByte()); flags >= 0xF0) {
        in.byte();
        if (flags & 2)
            readInteger(in);
    }
    in.shortString(); // class name

    // Names match without regard to case, so a name that differs from the
    // list's own only in case is the list's own, which it keeps. No control
    // may be nameless.
    const QByteArray name = in.shortString();
    if (!sameComponentName(name, list.name)) {
        if (name.isEmpty() || (nameTakenByAnotherControl && nameTakenByAnotherControl(name)))
            throw Error(
                QStringLiteral("A component named %1 already exists").arg(cp949::toUnicode(name)));
        list.name = name;
    }

    while (in.peekByte() != listtag::End) {
        const QByteArray entry = in.shortString();
        try {
            readEntryValue(in, entry, list);
        } catch (const Error &error) {
            throw Error(QStringLiteral("Error reading %1%2%3: %4")
                            .arg(cp949::toUnicode(list.name), QStringLiteral("."),
                                cp949::toUnicode(entry), error.message()));
        }
    }
    in.byte();
    // A list holds no nested objects.
    if (in.byte() != listtag::End)
        throw Error(InvalidStreamFormat);
}

void LoadListFile(
    ListDescription &list, const QString &path, const NameTakenCheck &nameTakenByAnotherControl)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        failOpen(path, errno);
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);

    // Our own saves replace the file by rename and never disturb an open
    // reader; the shared lock keeps out writers that lock the file to write
    // it in place, and fails at once, like a file opened for writing elsewhere.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        failOpen(path, errno);

    // Read whole before any of it is parsed, so that a failing disk is told
    // apart from a damaged file, and nothing half-read is ever applied.
    QByteArray content;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failOpen(path, errno);
        }
        if (got == 0)
            break;
        content.append(chunk, got);
    }
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    ListDescription read = list;
    readListStream(read, &buffer, nameTakenByAnotherControl);
    list = std::move(read);
}

} // namespace pevo
