/*
 * Checks how a version text gets from the version section of an ELF file into the window caption.
 * The tests start at different depths: the running program's own file, linked fixture programs,
 * files that makeElf builds in memory, and a bare block handed to queryVersionValue.
 * versionOfBytes feeds the in-memory files to the device overload of fileVersionTextOf, while the
 * fixtures go in by path. One rule lies behind the failing cases: a file that is missing, cut
 * short or inconsistent is expected to give an empty text.
 */
#include "tests/site/byte_printing.h"
#include "window/version/fileversion.h"
#include "window/version/versionblock.h"
#include "window/version/versioncaption.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <elf.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

using pevo::fileVersionTextOf;
using pevo::versionedCaption;

// A file that can't be opened and an empty one both come back empty, so callers check the result
// before they use the bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray versionOfBytes(QByteArray bytes)
{
    // QBuffer works on the array through a pointer, so the by-value parameter gives it a copy of
    // its own. That copy outlives the buffer, which is destroyed first.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return fileVersionTextOf(buffer);
}

TEST(VersionCaption, NameAndVersionInParentheses)
{
    EXPECT_EQ(versionedCaption("0.0.4.0"), QStringLiteral("PEvo - 페보 (0.0.4.0)"));
    // An empty version keeps its parentheses; the failing rows of Executables count on this when
    // they build the expected caption.
    EXPECT_EQ(versionedCaption(""), QStringLiteral("PEvo - 페보 ()"));
    // Taken as stored, CP949 included.
    EXPECT_EQ(versionedCaption("1.0 \xBA\xA3\xC5\xB8"), QStringLiteral("PEvo - 페보 (1.0 베타)"));
}

TEST(FileVersion, RunningProgramReadsItsOwnFile)
{
    EXPECT_EQ(pevo::GetFileVersionText(), "0.0.4.0");
}

TEST(FileVersion, Executables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray korean = fileBytes(FIXTURE_KOREAN);
    ASSERT_FALSE(korean.isEmpty());
    // Returns the path so that a row of cases can create its file in place. The check is an EXPECT
    // because a failing ASSERT returns nothing, which a lambda returning a string can't do. The
    // QFile closes as the lambda ends, so the bytes are written out before the loop reads them.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    };

    // Only the first row expects a version. The English row shows that another language table
    // doesn't stand in for the Korean one, and the text file that the right words are not enough
    // without an ELF header.
    const struct {
        const char *what;
        QString path;
        QByteArray version;
    } cases[] = {
        { "Korean table", FIXTURE_KOREAN, "0.0.4.0" },
        { "no version block", FIXTURE_NONE, "" },
        { "English table only", FIXTURE_ENGLISH, "" },
        { "not ELF", write("notes.txt", "FileVersion=0.0.4.0\n"), "" },
        { "empty file", write("empty", ""), "" },
        { "truncated copy", write("half", korean.left(korean.size() / 2)), "" },
        { "missing file", dir.filePath("missing"), "" },
        { "directory", dir.path(), "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray version = fileVersionTextOf(c.path);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(versionedCaption(version),
            QStringLiteral("PEvo - 페보 (") + QString::fromLatin1(c.version) + u')');
    }
}

TEST(FileVersion, EveryTruncationOfARealExecutableIsEmpty)
{
    const QByteArray korean = fileBytes(FIXTURE_KOREAN);
    Elf64_Ehdr header;
    ASSERT_GE(korean.size(), qsizetype(sizeof header));
    // Copied rather than cast, since a byte array promises no alignment for the struct. The
    // fixture has to be a 64-bit program for these fields to make sense.
    std::memcpy(&header, korean.constData(), sizeof header);
    // The linker puts the section headers last, so every shorter file loses some.
    ASSERT_EQ(
        header.e_shoff + quint64(header.e_shnum) * header.e_shentsize, quint64(korean.size()));
    // The whole file must give its version first, or the empty results below would prove nothing
    // about the cuts.
    ASSERT_EQ(versionOfBytes(korean), "0.0.4.0");
    // Runs from the empty file to one byte short of the whole. ASSERT stops at the first bad cut,
    // whose length is printed, instead of reporting thousands.
    for (qsizetype cut = 0; cut < korean.size(); ++cut)
        ASSERT_EQ(versionOfBytes(korean.left(cut)), "") << cut;
}

// A hand-made ELF file: header, section names, block, then the headers of
// sections 0 (null), 1 (names) and 2 (block). patch may lie in the headers.
template <typename Ehdr, typename Shdr>
QByteArray makeElf(
    const QByteArray &block, const std::function<void(Ehdr &, std::array<Shdr, 3> &)> &patch = {})
{
    // The added zero byte makes index 0 the empty name, so .shstrtab starts at 1 and the version
    // section's name at 1 + 10 = 11, the sh_name values used below. The table is 25 bytes long.
    // The 24 is counted by hand and must follow the length of the macro.
    const QByteArray names = QByteArray(".shstrtab\0" PEVO_VERSION_SECTION, 24).prepend('\0');
    Ehdr ehdr {};
    std::memcpy(ehdr.e_ident, ELFMAG, SELFMAG);
    ehdr.e_ident[EI_CLASS] = sizeof(Ehdr) == sizeof(Elf64_Ehdr) ? ELFCLASS64 : ELFCLASS32;
    ehdr.e_ident[EI_DATA] = ELFDATA2LSB;
    ehdr.e_ident[EI_VERSION] = EV_CURRENT;
    ehdr.e_type = ET_EXEC;
    ehdr.e_version = EV_CURRENT;
    ehdr.e_ehsize = sizeof(Ehdr);
    ehdr.e_shentsize = sizeof(Shdr);
    ehdr.e_shnum = 3;
    ehdr.e_shstrndx = 1;
    // For kBlock and 64-bit headers this is 64 + 25 + 45 = 134, and the file ends at 134 + 3 * 64
    // = 326. The sum must match the order in which the parts are joined at the end.
    ehdr.e_shoff = sizeof(Ehdr) + names.size() + block.size();
    // Zeroed, so section 0 is a proper null section unless a patch fills it.
    std::array<Shdr, 3> sections {};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = sizeof(Ehdr);
    sections[1].sh_size = names.size();
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_offset = sizeof(Ehdr) + names.size();
    sections[2].sh_size = block.size();
    // Runs after the fields are set and before the bytes are joined, so a patch can falsify the
    // headers while names and block stay where they are.
    if (patch)
        patch(ehdr, sections);

    QByteArray file(reinterpret_cast<const char *>(&ehdr), sizeof ehdr);
    file += names + block;
    file.append(reinterpret_cast<const char *>(sections.data()), sizeof sections);
    return file;
}

// 45 bytes are the 44 characters and the closing zero, so the record is terminated.
const QByteArray kBlock("\\StringFileInfo\\041203B5\\FileVersion=0.0.4.0", 45);

TEST(FileVersion, HandMadeFiles)
{
    // makeElf copies the structs in the machine's byte order but marks them ELFDATA2LSB; the two
    // agree only on a little-endian machine.
    ASSERT_EQ(QSysInfo::ByteOrder, QSysInfo::LittleEndian);
    using Patch64 = std::function<void(Elf64_Ehdr &, std::array<Elf64_Shdr, 3> &)>;
    // Many sections: the count and the name table's index sit in section 0.
    const Patch64 extended = [](Elf64_Ehdr &e, auto &s) {
        e.e_shnum = 0;
        e.e_shstrndx = SHN_XINDEX;
        // The same count and index as in the plain header, so the file must give the same version
        // by this other route.
        s[0].sh_size = 3;
        s[0].sh_link = 1;
    };
    EXPECT_EQ(versionOfBytes(makeElf<Elf64_Ehdr, Elf64_Shdr>(kBlock)), "0.0.4.0");
    EXPECT_EQ(versionOfBytes(makeElf<Elf32_Ehdr, Elf32_Shdr>(kBlock)), "0.0.4.0");
    EXPECT_EQ(versionOfBytes(makeElf<Elf64_Ehdr, Elf64_Shdr>(kBlock, extended)), "0.0.4.0");
    const QByteArray big = makeElf<Elf64_Ehdr, Elf64_Shdr>(
        kBlock, [](Elf64_Ehdr &e, auto &) { e.e_ident[EI_DATA] = ELFDATA2MSB; });
    EXPECT_EQ(versionOfBytes(big), "") << "other byte order";

    // Covers both header sizes: the 64-bit file has 326 bytes and the 32-bit one 52 + 25 + 45 + 3
    // * 40 = 242.
    for (const QByteArray &file :
        { makeElf<Elf64_Ehdr, Elf64_Shdr>(kBlock), makeElf<Elf32_Ehdr, Elf32_Shdr>(kBlock) }) {
        for (qsizetype cut = 0; cut < file.size(); ++cut)
            EXPECT_EQ(versionOfBytes(file.left(cut)), "") << cut;
    }
}

struct Lie {
    const char *what;
    std::function<void(Elf64_Ehdr &, std::array<Elf64_Shdr, 3> &)> patch;

    // GoogleTest finds this function by argument lookup and prints the row's name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const Lie &lie, std::ostream *os) { *os << lie.what; }
};

class LyingHeaders : public testing::TestWithParam<Lie> { };

TEST_P(LyingHeaders, GiveAnEmptyVersion)
{
    EXPECT_EQ(versionOfBytes(makeElf<Elf64_Ehdr, Elf64_Shdr>(kBlock, GetParam().patch)), "");
}

// Adding this to a number wraps to one less: names at offset 64 with this size seem to end at 63,
// inside the file, unless the sum is guarded.
constexpr quint64 kHuge = ~quint64(0);

// Each patch spoils a file that otherwise gives 0.0.4.0. Some miss narrowly: the table moved by 8
// ends at 334 of 326 bytes, 3 is the first index past three sections, and 25 the first past the
// names. With e_shnum at 0 and section 0 still zero, the extended count is 0 as well.
const Lie kLies[] = {
    { "no section table", [](auto &e, auto &) { e.e_shoff = 0; } },
    { "table past the end", [](auto &e, auto &) { e.e_shoff = 10000; } },
    { "table offset wraps", [](auto &e, auto &) { e.e_shoff = kHuge; } },
    { "table runs past the end", [](auto &e, auto &) { e.e_shoff += 8; } },
    { "entries too small", [](auto &e, auto &) { e.e_shentsize = 8; } },
    { "entries too large", [](auto &e, auto &) { e.e_shentsize = 0xFFFF; } },
    { "too many sections", [](auto &e, auto &) { e.e_shnum = 0xFFFF; } },
    { "no sections", [](auto &e, auto &) { e.e_shnum = 0; } },
    { "extended count too large",
        [](auto &e, auto &s) {
            e.e_shnum = 0;
            // The table size wraps too: times 64 it becomes 2^64 - 64, and with the offset 134 the
            // end seems to lie at 70.
            s[0].sh_size = kHuge;
        } },
    { "extended name index out of range",
        [](auto &e, auto &s) {
            e.e_shstrndx = SHN_XINDEX;
            s[0].sh_link = 99;
        } },
    { "name index out of range", [](auto &e, auto &) { e.e_shstrndx = 3; } },
    { "null section as names", [](auto &e, auto &) { e.e_shstrndx = 0; } },
    { "names past the end", [](auto &, auto &s) { s[1].sh_offset = 10000; } },
    { "names offset wraps", [](auto &, auto &s) { s[1].sh_offset = kHuge; } },
    { "names size wraps", [](auto &, auto &s) { s[1].sh_size = kHuge; } },
    { "names without data", [](auto &, auto &s) { s[1].sh_type = SHT_NOBITS; } },
    { "section name cut by the names' size", [](auto &, auto &s) { s[1].sh_size -= 2; } },
    { "section name past the names", [](auto &, auto &s) { s[2].sh_name = 25; } },
    { "section name index huge", [](auto &, auto &s) { s[2].sh_name = 0xFFFFFFFF; } },
    { "block past the end", [](auto &, auto &s) { s[2].sh_size += 1000; } },
    { "block offset wraps",
        [](auto &, auto &s) {
            // 2^64 - 2 plus 4 wraps to 2, so the end alone looks valid.
            s[2].sh_offset = kHuge - 1;
            s[2].sh_size = 4;
        } },
    { "block size wraps", [](auto &, auto &s) { s[2].sh_size = kHuge; } },
    { "block without data", [](auto &, auto &s) { s[2].sh_type = SHT_NOBITS; } },
    { "not ELF", [](auto &e, auto &) { e.e_ident[EI_MAG1] = 'e'; } },
    { "unknown class", [](auto &e, auto &) { e.e_ident[EI_CLASS] = ELFCLASSNONE; } },
    { "32-bit class on a 64-bit file", [](auto &e, auto &) { e.e_ident[EI_CLASS] = ELFCLASS32; } },
};

INSTANTIATE_TEST_SUITE_P(Cases, LyingHeaders, testing::ValuesIn(kLies));

struct Query {
    const char *what;
    QByteArray block;
    QByteArray version;

    friend void PrintTo(const Query &q, std::ostream *os) { *os << q.what; }
};

class VersionQuery : public testing::TestWithParam<Query> { };

TEST_P(VersionQuery, FindsTheKoreanFileVersion)
{
    EXPECT_EQ(pevo::queryVersionValue(GetParam().block, "\\StringFileInfo\\041203B5\\FileVersion"),
        GetParam().version);
}

// sizeof keeps the zero bytes inside the text, where a length taken from a C string would stop at
// the first. Only the literal's own closing zero is dropped, so text must be a literal and not a
// pointer.
#define B(text) QByteArray(text, sizeof(text) - 1)

// The rows fix the record format: a record ends at a zero byte or the end of the block, the first
// = splits path from value, and the first match wins. Paths compare without regard to case or
// surplus backslashes, but must have the same parts. A missing record and an empty value give the
// same empty result.
const Query kQueries[] = {
    { "the record", B("\\StringFileInfo\\041203B5\\FileVersion=0.0.4.0"), "0.0.4.0" },
    { "terminated", B("\\StringFileInfo\\041203B5\\FileVersion=0.0.4.0\0"), "0.0.4.0" },
    { "among others",
        B("\\StringFileInfo\\040904B0\\FileVersion=9\0\\StringFileInfo\\041203B5\\ProductVersion="
          "8\0"
          "\\StringFileInfo\\041203B5\\FileVersion=0.0.4.0\0"),
        "0.0.4.0" },
    { "the first of two",
        B("\\StringFileInfo\\041203B5\\FileVersion=1\0\\StringFileInfo\\041203B5\\FileVersion=2"),
        "1" },
    { "padding between records", B("\0\0\\StringFileInfo\\041203B5\\FileVersion=0.0.4.0\0\0\0"),
        "0.0.4.0" },
    { "value holding =", B("\\StringFileInfo\\041203B5\\FileVersion=a=b"), "a=b" },
    { "path without leading backslash", B("StringFileInfo\\041203B5\\FileVersion=3"), "3" },
    { "doubled and trailing backslashes", B("\\\\StringFileInfo\\\\041203B5\\FileVersion\\=4"),
        "4" },
    { "other case", B("\\stringfileinfo\\041203b5\\FILEVERSION=5"), "5" },
    { "only another table", B("\\StringFileInfo\\040904B0\\FileVersion=0.0.4.0"), "" },
    { "no FileVersion", B("\\StringFileInfo\\041203B5\\ProductVersion=0.0.4.0"), "" },
    { "longer key", B("\\StringFileInfo\\041203B5\\FileVersionX=6"), "" },
    { "table only", B("\\StringFileInfo\\041203B5=7"), "" },
    { "deeper path", B("\\StringFileInfo\\041203B5\\FileVersion\\x=8"), "" },
    { "record without =", B("\\StringFileInfo\\041203B5\\FileVersion"), "" },
    { "empty value", B("\\StringFileInfo\\041203B5\\FileVersion="), "" },
    { "empty block", B(""), "" },
};

#undef B

INSTANTIATE_TEST_SUITE_P(Cases, VersionQuery, testing::ValuesIn(kQueries));

} // namespace
