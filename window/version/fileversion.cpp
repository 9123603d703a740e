#include "window/version/fileversion.h"

#include "window/version/versionblock.h"

#include <QFile>
#include <algorithm>
#include <bit>
#include <cstring>
#include <elf.h>
#include <optional>

namespace pevo {

namespace {

// Real blocks and name tables are a few hundred bytes; anything far larger
// comes from a damaged or hostile header.
constexpr quint64 kMaxSectionTable = 1 << 24;
constexpr quint64 kMaxNameTable = 1 << 20;
constexpr quint64 kMaxBlock = 1 << 16;

// Reads exactly length bytes at offset, or fails; never trusts the numbers.
std::optional<QByteArray> readAt(QIODevice &file, quint64 offset, quint64 length)
{
    const quint64 size = quint64(file.size());
    if (offset > size || length > size - offset || !file.seek(qint64(offset)))
        return std::nullopt;
    QByteArray bytes = file.read(qint64(length));
    if (quint64(bytes.size()) != length)
        return std::nullopt;
    return bytes;
}

// A header from the front of bytes, which readAt() has made long enough.
template <typename T> T fromBytes(QByteArrayView bytes)
{
    T value {};
    if (bytes.size() >= qsizetype(sizeof value))
        std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

template <typename Ehdr, typename Shdr>
std::optional<QByteArray> readSection(QIODevice &file, QByteArrayView wanted)
{
    const auto header = readAt(file, 0, sizeof(Ehdr));
    if (!header)
        return std::nullopt;
    const auto ehdr = fromBytes<Ehdr>(*header);
    const quint64 fileSize = quint64(file.size());
    const quint64 tableOffset = ehdr.e_shoff;
    const quint64 entrySize = ehdr.e_shentsize;
    if (tableOffset == 0 || tableOffset > fileSize || entrySize < sizeof(Shdr))
        return std::nullopt;
    const quint64 maxCount = (fileSize - tableOffset) / entrySize;

    // With many sections the real count and the name table's index move to
    // the first section header.
    quint64 count = ehdr.e_shnum;
    quint64 namesIndex = ehdr.e_shstrndx;
    if (count == 0 || namesIndex == SHN_XINDEX) {
        const auto first = readAt(file, tableOffset, sizeof(Shdr));
        if (!first)
            return std::nullopt;
        if (count == 0)
            count = fromBytes<Shdr>(*first).sh_size;
        if (namesIndex == SHN_XINDEX)
            namesIndex = fromBytes<Shdr>(*first).sh_link;
    }
    if (count > maxCount || count * entrySize > kMaxSectionTable || namesIndex >= count)
        return std::nullopt;
    const auto table = readAt(file, tableOffset, count * entrySize);
    if (!table)
        return std::nullopt;
    const auto section = [&](quint64 index) {
        return fromBytes<Shdr>(QByteArrayView(*table).sliced(qsizetype(index * entrySize)));
    };
    const auto contents = [&](const Shdr &s, quint64 limit) -> std::optional<QByteArray> {
        if (s.sh_type == SHT_NOBITS || s.sh_size > limit)
            return std::nullopt;
        return readAt(file, s.sh_offset, s.sh_size);
    };

    const auto names = contents(section(namesIndex), kMaxNameTable);
    if (!names)
        return std::nullopt;
    for (quint64 i = 0; i < count; ++i) {
        const Shdr s = section(i);
        if (s.sh_name >= quint64(names->size()))
            continue;
        const char *name = names->constData() + s.sh_name;
        const auto length = qstrnlen(name, size_t(names->size()) - s.sh_name);
        if (QByteArrayView(name, qsizetype(length)) == wanted)
            return contents(s, kMaxBlock);
    }
    return std::nullopt;
}

// VerQueryValue skips empty path components (so leading, doubled and
// trailing backslashes do not matter) and ignores case.
QList<QByteArray> pathComponents(QByteArrayView path)
{
    QList<QByteArray> components = path.toByteArray().split('\\');
    components.removeIf([](const QByteArray &c) { return c.isEmpty(); });
    return components;
}

bool samePath(const QList<QByteArray> &a, const QList<QByteArray> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto &x, const auto &y) { return x.compare(y, Qt::CaseInsensitive) == 0; });
}

} // namespace

QByteArray queryVersionValue(QByteArrayView block, QByteArrayView path)
{
    const QList<QByteArray> wanted = pathComponents(path);
    qsizetype start = 0;
    while (start < block.size()) {
        qsizetype end = block.indexOf('\0', start);
        if (end < 0)
            end = block.size();
        const QByteArrayView record = block.sliced(start, end - start);
        const qsizetype equals = record.indexOf('=');
        if (equals >= 0 && samePath(pathComponents(record.first(equals)), wanted))
            return record.sliced(equals + 1).toByteArray();
        start = end + 1;
    }
    return {};
}

QByteArray fileVersionTextOf(QIODevice &executable)
{
    const auto ident = readAt(executable, 0, EI_NIDENT);
    if (!ident || !ident->startsWith(QByteArrayView(ELFMAG, SELFMAG)))
        return {};
    const int nativeData = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if ((*ident)[EI_DATA] != nativeData)
        return {};

    std::optional<QByteArray> block;
    if ((*ident)[EI_CLASS] == ELFCLASS64)
        block = readSection<Elf64_Ehdr, Elf64_Shdr>(executable, PEVO_VERSION_SECTION);
    else if ((*ident)[EI_CLASS] == ELFCLASS32)
        block = readSection<Elf32_Ehdr, Elf32_Shdr>(executable, PEVO_VERSION_SECTION);
    if (!block)
        return {};
    return queryVersionValue(*block, "\\StringFileInfo\\041203B5\\FileVersion");
}

QByteArray fileVersionTextOf(const QString &executablePath)
{
    QFile file(executablePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fileVersionTextOf(file);
}

QByteArray GetFileVersionText()
{
    // The file, not the loaded image: the text comes from what is on disk,
    // as the version resource did.
    return fileVersionTextOf(QStringLiteral("/proc/self/exe"));
}

} // namespace pevo
