#include "one_row_list_file.h"
#include "platform/error.h"
#include "printers.h"
#include "storage/listfile.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using namespace listfile_test;
using pevo::ListColumn;
using pevo::ListDescription;

namespace {

// The buffer lives in memory and takes whatever is written, so write failures are tested with
// FailingDevice instead.
QByteArray save(const ListDescription &list)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    pevo::writeListStream(list, &buffer);
    return buffer.data();
}

// Loads bytes into list and returns the error message, empty on success.
QString load(
    const QByteArray &bytes, ListDescription &list, const pevo::NameTakenCheck &nameTaken = {})
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        // The list is filled directly, so after an error it keeps what was applied up to that
        // point.
        pevo::readListStream(list, &buffer, nameTaken);
    } catch (const pevo::Error &error) {
        return error.message();
    }
    return {};
}

// One length byte and then the text, so "Left" becomes 04 4C 65 66 74. The single byte limits the
// text to 255 bytes.
QByteArray shortString(const QByteArray &text)
{
    return static_cast<char>(text.size()) + text;
}

// The value is passed as raw bytes with its type byte in front, which lets a test give an entry a
// value of the wrong type.
QByteArray entry(const QByteArray &name, const QByteArray &value)
{
    return shortString(name) + value;
}

// A complete file around the given entries.
QByteArray fileWith(const QByteArray &entries, const QByteArray &listName = "ListView1")
{
    // The first of the two closing zero bytes ends the entries, the second ends the list of nested
    // objects.
    const QByteArray stream
        = "TPF0" + shortString("TListView") + shortString(listName) + entries + hex("0000");
    QByteArray head = header("00000000");
    // The header is 19 bytes long and its last four, from offset 15, hold the stream's size in
    // little-endian order. It is built with a zero size and filled in here, once the length is
    // known.
    qToLittleEndian<quint32>(stream.size(), head.data() + 15);
    return head + stream;
}

// The value bytes that follow an entry name in a saved file.
QByteArray valueOf(const QByteArray &file, const QByteArray &name, qsizetype length)
{
    // The search includes the length byte, so a name is not found at the tail of a longer one. An
    // entry that is absent gives an empty result.
    const qsizetype at = file.indexOf(shortString(name));
    return at < 0 ? QByteArray() : file.mid(at + 1 + name.size(), length);
}

TEST(ListFileOneRow, FriendListIsWrittenByteForByte)
{
    const QByteArray expected = friendListFile();
    ASSERT_EQ(expected.size(), 355);
    EXPECT_EQ(save(friendList()).toHex(' '), expected.toHex(' '));
}

TEST(ListFileOneRow, VisitedListIsWrittenByteForByte)
{
    const QByteArray expected = visitedListFile();
    ASSERT_EQ(expected.size(), 286);
    EXPECT_EQ(save(visitedList()).toHex(' '), expected.toHex(' '));
}

TEST(ListFileOneRow, ReadingGivesBackTheLists)
{
    ListDescription friends;
    ListDescription visited;
    EXPECT_EQ(load(friendListFile(), friends), QString());
    EXPECT_EQ(load(visitedListFile(), visited), QString());
    EXPECT_EQ(friends, friendList());
    EXPECT_EQ(visited, visitedList());
}

struct RoundTripCase {
    const char *name;
    ListDescription list;
};

ListDescription withHint(const QByteArray &hint)
{
    ListDescription list = visitedList();
    list.hint = hint;
    return list;
}

std::vector<RoundTripCase> roundTripCases()
{
    ListDescription wide = visitedList();
    wide.left = -129;
    wide.top = 32768;
    wide.width = 70000;
    wide.height = -32769;
    wide.tabOrder = 300;

    ListDescription bare;
    bare.name = "ListView2";

    ListDescription rows = friendList();
    rows.rows = { { cp949("홍길동"), {} }, { "", { "" } },
        { cp949("Kim 김"), { "1", cp949("둘"), "three" } },
        { cp949("가나다(라마바)"), { "12345678" } } };
    rows.columns = { { "", 50 }, { "Tid", 0 }, { cp949("이름"), -5 } };

    return {
        { "OneRow", friendList() },
        { "MixedAsciiHangulHint", withHint(cp949("PEvo 페보 list")) },
        { "LongAsciiHint", withHint(QByteArray(300, 'x')) },
        { "LongHangulHint", withHint(cp949("가").repeated(300)) },
        { "WideIntegers", wide },
        { "NoRowsNoColumnsNoFlags", bare },
        { "RowsAndColumnsOfManyShapes", rows },
    };
}

class ListFileRoundTrip : public testing::TestWithParam<RoundTripCase> { };

TEST_P(ListFileRoundTrip, LoadGivesTheListAndSavesTheSameBytes)
{
    const QByteArray saved = save(GetParam().list);
    ListDescription loaded;
    ASSERT_EQ(load(saved, loaded), QString());
    EXPECT_EQ(loaded, GetParam().list);
    // Saving the loaded list again has to give identical bytes, so loading may not drop or
    // normalise something the comparison of the lists overlooks.
    EXPECT_EQ(save(loaded), saved);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListFileRoundTrip, testing::ValuesIn(roundTripCases()),
    [](const auto &info) { return std::string(info.param.name); });

struct IntegerCase {
    int value;
    const char *bytes;
};

class ListFileIntegers : public testing::TestWithParam<IntegerCase> { };

TEST_P(ListFileIntegers, TakeTheNarrowestForm)
{
    ListDescription list = visitedList();
    list.left = GetParam().value;
    // Left carries the number, but the other integers of the list are written as usual, so valueOf
    // picks out the bytes by entry name.
    const QByteArray saved = save(list);
    const QByteArray expected = hex(GetParam().bytes);
    EXPECT_EQ(valueOf(saved, "Left", expected.size()).toHex(' '), expected.toHex(' '));

    ListDescription loaded;
    ASSERT_EQ(load(saved, loaded), QString());
    EXPECT_EQ(loaded.left, GetParam().value);
}

// The type byte gives the width: 02 for one byte, 03 for two and 04 for four, low byte first. 127
// is the last value in one byte (02 7F). 128 would read as negative there, so it becomes 03 80 00,
// and -129 becomes 03 7F FF.
INSTANTIATE_TEST_SUITE_P(Boundaries, ListFileIntegers,
    testing::Values(IntegerCase { 0, "0200" }, IntegerCase { -1, "02FF" },
        IntegerCase { 127, "027F" }, IntegerCase { -128, "0280" }, IntegerCase { 128, "038000" },
        IntegerCase { -129, "037FFF" }, IntegerCase { 32767, "03FF7F" },
        IntegerCase { -32768, "030080" }, IntegerCase { 32768, "0400800000" },
        IntegerCase { -32769, "04FF7FFFFF" },
        IntegerCase { std::numeric_limits<int>::max(), "04FFFFFF7F" },
        IntegerCase { std::numeric_limits<int>::min(), "0400000080" }));

struct TextCase {
    const char *name;
    QByteArray text; // CP949
    // The complete value: type byte, length and text bytes.
    QByteArray value;
};

class ListFileTexts : public testing::TestWithParam<TextCase> { };

TEST_P(ListFileTexts, TakeTheFormTheirCharactersNeed)
{
    const QByteArray saved = save(withHint(GetParam().text));
    const QByteArray expected = GetParam().value;
    EXPECT_EQ(valueOf(saved, "Hint", expected.size()).toHex(' '), expected.toHex(' '));

    ListDescription loaded;
    ASSERT_EQ(load(saved, loaded), QString());
    EXPECT_EQ(loaded.hint, GetParam().text);
}

// Plain ASCII takes type 06 with a one-byte length up to 255, then 0C with a four-byte length, so
// 256 is written 00 01 00 00. Other text takes 14 (UTF-8, length in bytes) when that is shorter
// than 12 (UTF-16, length in code units). "가ab" needs 5 bytes against 6 and goes out as UTF-8.
INSTANTIATE_TEST_SUITE_P(Hints, ListFileTexts,
    testing::Values(TextCase { "Ascii", "Name", hex("0604") + "Name" },
        TextCase { "Ascii255", QByteArray(255, 'a'), hex("06FF") + QByteArray(255, 'a') },
        TextCase { "Ascii256", QByteArray(256, 'a'), hex("0C00010000") + QByteArray(256, 'a') },
        // 3 code units, 5 bytes of UTF-8: shorter than UTF-16.
        TextCase {
            "FewHangul", cp949("가ab"), hex("1405000000") + QString::fromUtf8("가ab").toUtf8() },
        // 2 code units, 4 bytes of UTF-8: not shorter, so UTF-16.
        TextCase { "HalfHangul", cp949("가a"), hex("1202000000") + hex("00AC6100") },
        TextCase {
            "Hangul", cp949("일촌"), hex("1202000000") + utf16le(QString::fromUtf8("일촌")) }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ListFileRows, TextsLongerThan255UnitsAreCut)
{
    ListDescription list = friendList();
    const QString caption = QString::fromUtf8("가").repeated(300);
    const QByteArray tid = QByteArray(256, '7');
    list.rows = { { cp949(caption.toUtf8()), { tid } } };
    // In the rows value the estimate starts at offset 6, after the type byte, four length bytes
    // and the version byte. The sum below is 1045, or 0x0415, hence 15 04 00 00.
    const QByteArray saved = save(list);

    // The estimate counts the uncut 8-bit texts, capped: 21 + 510 + 1 + 510 + 3.
    EXPECT_EQ(valueOf(saved, "Items.ItemData", 10).mid(6, 4).toHex(), hex("15040000").toHex());

    ListDescription loaded;
    ASSERT_EQ(load(saved, loaded), QString());
    ASSERT_EQ(loaded.rows.size(), 1);
    // The cut counts UTF-16 code units and not CP949 bytes, so 255 whole syllables remain, which
    // are 510 bytes in CP949.
    EXPECT_EQ(loaded.rows[0].caption, cp949(caption.left(255).toUtf8()));
    EXPECT_EQ(loaded.rows[0].subItems, QList<QByteArray> { tid.left(255) });
    EXPECT_EQ(save(loaded), saved);
}

TEST(ListFileRows, AListWithoutRowsHasNoRowsEntryAndLoadingKeepsTheRows)
{
    ListDescription empty = friendList();
    empty.rows.clear();
    const QByteArray saved = save(empty);
    EXPECT_FALSE(saved.contains("Items"));

    ListDescription list = friendList();
    ASSERT_EQ(load(saved, list), QString());
    // With no Items entry in the file, nothing touches the rows, so the ones already in the list
    // survive. Loading an empty list over a filled one does not clear it.
    EXPECT_EQ(list.rows, friendList().rows);
}

TEST(ListFileColumns, Width50IsLeftOutAndComesBackAs50)
{
    ListDescription list = friendList();
    list.columns = { { "Name", 50 } };
    const QByteArray saved = save(list);
    // 0E opens the collection and 01 opens an item. The first of the two closing zeros ends the
    // item and the second ends the collection, with no Width entry between.
    EXPECT_TRUE(saved.contains(shortString("Columns") + hex("0E01") + shortString("Caption")
        + hex("0604") + "Name" + hex("0000")));

    // Starts with columns of its own, to show that a non-empty collection replaces them instead of
    // adding to them.
    ListDescription loaded = friendList();
    ASSERT_EQ(load(saved, loaded), QString());
    EXPECT_EQ(loaded.columns, (QList<ListColumn> { { "Name", 50 } }));
}

TEST(ListFileColumns, AnEmptyCollectionKeepsTheColumns)
{
    ListDescription list = friendList();
    ASSERT_EQ(load(fileWith(entry("Columns", hex("0E00"))), list), QString());
    EXPECT_EQ(list.columns, friendList().columns);
}

TEST(ListFileColumns, ItemsMayCarryAnIndex)
{
    ListDescription list = friendList();
    // 02 05 is an index of 5 in front of the item. It is read past: the result is one column, not
    // a sixth one, with the width 0x64 = 100 and an empty caption.
    const QByteArray columns
        = hex("0E") + hex("0205") + hex("01") + entry("Width", hex("0264")) + hex("00") + hex("00");
    ASSERT_EQ(load(fileWith(entry("Columns", columns)), list), QString());
    EXPECT_EQ(list.columns, (QList<ListColumn> { { "", 100 } }));
}

// The list as the window holds it before a load: other values everywhere.
ListDescription windowList()
{
    ListDescription list;
    list.name = "ListView1";
    list.left = 1;
    list.top = 2;
    list.width = 3;
    list.height = 4;
    list.columns = { { "Old", 10 } };
    list.rows = { { "old row", { "1" } }, { "other row", { "2" } } };
    return list;
}

TEST(ListFileRows, AVersionOtherThan1EmptiesTheRowsWithoutError)
{
    ListDescription list = windowList();
    QByteArray bytes = friendListFile();
    // Byte 223 is the version, the first byte of the rows block. It follows the type byte at 218
    // and the block length at 219 to 222.
    bytes[223] = 2;
    EXPECT_EQ(load(bytes, list), QString());
    EXPECT_TRUE(list.rows.isEmpty());
    // ReadOnly comes after the rows in the file, so this shows that reading went on past the
    // skipped block.
    EXPECT_TRUE(list.readOnly);
}

TEST(ListFileRows, ABlockPastTheEndOfTheFileLeavesTheRows)
{
    ListDescription list = windowList();
    // The block claims 0x7FFFFFFF bytes, but a single one follows before the closing zeros. The
    // length has to be checked against what is left before the old rows are cleared.
    const QByteArray bytes = fileWith(
        entry("Left", hex("0209")) + entry("Items.ItemData", hex("0AFFFFFF7F") + hex("01")));
    EXPECT_EQ(load(bytes, list), "Error reading ListView1.Items.ItemData: Stream read error");
    // Left stands before the bad entry, so it has already been applied.
    EXPECT_EQ(list.left, 9);
    EXPECT_EQ(list.rows, windowList().rows);
}

TEST(ListFileRows, ABlockWithFewerRowsThanItsCountKeepsTheRowsRead)
{
    // The one-row file's block with a row count of 2^31 - 1.
    QByteArray bytes = friendListFile();
    // The row count sits at 228 to 231, after the version at 223 and the estimate at 224 to 227.
    // The block's own length stays correct, so the failure comes while rows are being read, not
    // before.
    bytes.replace(228, 4, hex("FFFFFF7F"));
    ListDescription list = windowList();
    EXPECT_EQ(load(bytes, list), "Error reading ListView1.Items.ItemData: Stream read error");
    EXPECT_EQ(list.rows, friendList().rows);
    EXPECT_EQ(list.columns, friendList().columns);
    // The flags follow the rows in the file, so they were not reached.
    EXPECT_FALSE(list.multiSelect);
}

TEST(ListFileListName, ANameOfAnotherControlFailsBeforeAnyEntry)
{
    ListDescription list = windowList();
    list.name = "ListView2";
    const auto taken = [](const QByteArray &name) { return name == "ListView1"; };
    EXPECT_EQ(load(friendListFile(), list, taken), "A component named ListView1 already exists");
    // Expects the list as it was, which shows that the name is checked before the first entry is
    // applied.
    ListDescription expected = windowList();
    expected.name = "ListView2";
    EXPECT_EQ(list, expected);
}

TEST(ListFileListName, TheListTakesTheNameInTheFile)
{
    ListDescription list = windowList();
    const auto taken = [](const QByteArray &name) { return name == "ListView1"; };
    EXPECT_EQ(load(friendListFile(), list, taken), QString());
    EXPECT_EQ(list.name, "ListView1");
    // This file has no entries at all. The name alone is read, and a name that is not taken
    // replaces the list's own.
    EXPECT_EQ(load(fileWith({}, "Other"), list, taken), QString());
    EXPECT_EQ(list.name, "Other");
}

struct ListNameCase {
    const char *name;
    QByteArray listName; // the list's name before the load
    QByteArray fileName; // the name the file gives
    QString message; // empty: accepted
    // On refusal the old name stays. It also stays when the file's name differs from it in case
    // alone.
    QByteArray nameAfter;
};

void PrintTo(const ListNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListFileListNames : public testing::TestWithParam<ListNameCase> { };

// The window's other control is ListView1; the check matches in any case,
// as the window's does.
TEST_P(ListFileListNames, MatchWithoutRegardToCase)
{
    ListDescription list = windowList();
    list.name = GetParam().listName;
    const auto taken
        = [](const QByteArray &name) { return pevo::sameComponentName(name, "ListView1"); };
    // A file without entries, so the result depends on the name alone. The message repeats the
    // name as the file spells it.
    EXPECT_EQ(load(fileWith({}, GetParam().fileName), list, taken), GetParam().message);
    EXPECT_EQ(list.name, GetParam().nameAfter);
}

INSTANTIATE_TEST_SUITE_P(Names, ListFileListNames,
    testing::Values(ListNameCase { "OtherControlInLowerCase", "ListView2", "listview1",
                        "A component named listview1 already exists", "ListView2" },
        ListNameCase { "OtherControlInUpperCase", "ListView2", "LISTVIEW1",
            "A component named LISTVIEW1 already exists", "ListView2" },
        ListNameCase {
            "OwnNameInAnotherCaseKeepsTheOwnName", "ListView2", "LISTVIEW2", {}, "ListView2" },
        ListNameCase { "OwnName", "ListView2", "ListView2", {}, "ListView2" },
        ListNameCase {
            "EmptyName", "ListView2", "", "A component named  already exists", "ListView2" },
        ListNameCase { "FreeName", "ListView2", "Other", {}, "Other" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ListFileListNames, TheCaseRuleCoversOnlyAToZ)
{
    EXPECT_TRUE(pevo::sameComponentName("ListView1", "LISTVIEW1"));
    EXPECT_FALSE(pevo::sameComponentName("ListView1", "ListView"));
    EXPECT_FALSE(pevo::sameComponentName("ListView1", "ListView2"));
    // Bytes outside A to Z are compared as they are: 0xC1 is not 0xE1.
    EXPECT_FALSE(pevo::sameComponentName("\xC1", "\xE1"));
    // "[" (0x5B) and "{" (0x7B) are 0x20 apart, just as "A" and "a" are. A comparison that ignores
    // that bit for all bytes would wrongly match them.
    EXPECT_FALSE(pevo::sameComponentName("[", "{"));
    EXPECT_TRUE(pevo::sameComponentName("", ""));
}

TEST(ListFileHeader, OnlyTheLengthOfTheResourceNamePlacesTheStream)
{
    // Another resource name, wrong flags and a size of 0 are all read past.
    QByteArray bytes = friendListFile().mid(19);
    // The example's 19-byte header is gone, and a shorter one with a one-letter resource name
    // takes its place. The stream now starts at byte 11, so a fixed offset would miss it.
    bytes.prepend(hex("FF0A00") + "X" + hex("00") + hex("0000") + hex("00000000"));
    ListDescription list;
    EXPECT_EQ(load(bytes + "trailing bytes are not read", list), QString());
    EXPECT_EQ(list, friendList());
}

TEST(ListFileHeader, AFlagsByteAndItsIndexAreSkipped)
{
    // F0 is a flags byte alone. F2 announces an index after it, here the two-byte integer 7.
    for (const QByteArray &flags : { hex("F0"), hex("F2") + hex("0307 00") }) {
        QByteArray bytes = friendListFile();
        // Offset 23 lies right behind the signature at 19 to 22, in front of the class name.
        bytes.insert(23, flags);
        ListDescription list;
        EXPECT_EQ(load(bytes, list), QString()) << flags.toHex().constData();
        EXPECT_EQ(list, friendList());
    }
}

struct DamagedCase {
    const char *name;
    QByteArray bytes;
    QString message;
};

// Overwrites bytes of the friend file without changing its length, so the later offsets stay
// valid.
QByteArray patched(qsizetype at, const char *bytes)
{
    QByteArray file = friendListFile();
    const QByteArray patch = hex(bytes);
    return file.replace(at, patch.size(), patch);
}

// An error inside an entry names the list and the entry, while damage to the surrounding structure
// is reported by the bare inner message.
QString entryError(const char *entry, const char *inner)
{
    return QStringLiteral("Error reading ListView1.%1: %2").arg(entry, inner);
}

std::vector<DamagedCase> damagedCases()
{
    const QString format = QStringLiteral("Invalid stream format");
    const QString read = QStringLiteral("Stream read error");
    const QString value = QStringLiteral("Invalid property value");
    // The cuts follow the file's layout: header 0 to 18, signature 19 to 22, class name from 23,
    // list name from 33 and the first entry, Left, from 43 with its value at 48. Cutting at 45
    // therefore ends inside an entry name and gives the bare message, while cutting at 48 or 49
    // blames Left. The zeros that end the entries and the objects are bytes 353 and 354.
    const QByteArray golden = friendListFile();
    return {
        { "EmptyFile", {}, format },
        { "TwoBytes", hex("FF0A"), format },
        { "NotANumberedType", patched(0, "00"), format },
        { "AnotherType", patched(1, "0B"), format },
        { "NoZeroAfterTheResourceName", hex("FF0A00") + QByteArray(100, 'A'), format },
        { "EndsInTheResourceName", golden.left(8), read },
        { "EndsBeforeTheResourceNameEnds", golden.left(12), read },
        { "EndsInTheMemoryFlags", golden.left(14), read },
        { "BadSignature", patched(22, "31"), format },
        { "EndsAfterTheHeader", golden.left(19), read },
        { "EndsInTheSignature", golden.left(21), read },
        { "EndsBeforeTheClassName", golden.left(23), read },
        { "EndsInTheClassName", golden.left(28), read },
        { "EndsInTheListName", golden.left(38), read },
        { "EndsBeforeTheFirstEntry", golden.left(43), read },
        { "EndsInAnEntryName", golden.left(45), read },
        { "EndsBeforeAValue", golden.left(48), entryError("Left", "Stream read error") },
        { "EndsInAValue", golden.left(49), entryError("Left", "Stream read error") },
        { "EndsInTheHint", golden.left(100), entryError("Hint", "Stream read error") },
        { "EndsInTheColumns", golden.left(170), entryError("Columns", "Stream read error") },
        { "EndsInTheBlockLength", golden.left(221),
            entryError("Items.ItemData", "Stream read error") },
        { "EndsInTheRowsBlock", golden.left(240),
            entryError("Items.ItemData", "Stream read error") },
        { "EndsBeforeAFlagValue", golden.left(300),
            entryError("MultiSelect", "Stream read error") },
        { "EndsBeforeTheEndOfEntries", golden.left(353), read },
        { "EndsBeforeTheEndOfObjects", golden.left(354), read },
        { "NestedObject", golden.left(354) + hex("09"), format },
        { "IntegerAsText", fileWith(entry("Left", hex("0601") + "1")),
            entryError("Left", "Invalid property value") },
        { "ExtendedInteger", fileWith(entry("Top", hex("05") + QByteArray(10, '\0'))),
            entryError("Top", "Invalid property value") },
        { "FlagAsInteger", fileWith(entry("ReadOnly", hex("0201"))),
            entryError("ReadOnly", "Invalid property value") },
        { "HintAsIdentifier", fileWith(entry("Hint", hex("0701") + "x")),
            entryError("Hint", "Invalid property value") },
        { "ColumnsAsList", fileWith(entry("Columns", hex("0100"))),
            entryError("Columns", "Invalid property value") },
        { "ColumnItemWithoutStart", fileWith(entry("Columns", hex("0E0200") + hex("00"))),
            entryError("Columns", "Invalid property value") },
        { "RowsAsText", fileWith(entry("Items.ItemData", hex("0600"))),
            entryError("Items.ItemData", "Invalid property value") },
        { "OtherViewStyle", fileWith(entry("ViewStyle", hex("0706") + "vsList")),
            entryError("ViewStyle", "Invalid property value") },
        { "UnknownEntry", fileWith(entry("Color", hex("0700"))),
            entryError("Color", "Property Color does not exist") },
        { "UnknownColumnEntry",
            fileWith(entry("Columns", hex("0E01") + entry("MinWidth", hex("0201")) + hex("0000"))),
            entryError("Columns", "Property MinWidth does not exist") },
        { "UnknownItemsPart", fileWith(entry("Items.Data", hex("0A00000000"))),
            entryError("Items.Data", "Property Data does not exist") },
        { "PathThroughAnInteger", fileWith(entry("Left.Value", hex("0201"))),
            entryError("Left.Value", "Invalid property path") },
        { "PathThroughNothing", fileWith(entry("Font.Name", hex("0600"))),
            entryError("Font.Name", "Invalid property path") },
        { "DoubleClickHandler", fileWith(entry("OnDblClick", hex("0711") + "ListView1DblClick")),
            entryError("OnDblClick", "Invalid property value") },
        { "MouseDownHandler", fileWith(entry("OnMouseDown", hex("0715") + "ListView1MouseDown")),
            entryError("OnMouseDown", "Invalid property value") },
        { "BlockPastTheEnd", fileWith(entry("Items.ItemData", hex("0AFFFFFFFF"))),
            entryError("Items.ItemData", "Stream read error") },
        { "TextPastTheEnd", fileWith(entry("Hint", hex("12FFFFFF7F") + "ab")),
            entryError("Hint", "Stream read error") },
        { "EmptyRowsBlock", fileWith(entry("Items.ItemData", hex("0A00000000"))),
            entryError("Items.ItemData", "Stream read error") },
        { "RowsBlockWithoutImageTable",
            fileWith(entry("Items.ItemData", hex("0A3F000000") + rowsEntry().mid(20, 63))),
            entryError("Items.ItemData", "Stream read error") },
        { "FlagsIndexOfAnotherForm", golden.left(23) + hex("F2") + hex("0600") + golden.mid(23),
            value },
    };
}

class ListFileDamaged : public testing::TestWithParam<DamagedCase> { };

TEST_P(ListFileDamaged, FailsWithItsMessage)
{
    // Its name, ListView1, is the one that the expected entry messages contain.
    ListDescription list = windowList();
    EXPECT_EQ(load(GetParam().bytes, list), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ListFileDamaged, testing::ValuesIn(damagedCases()),
    [](const auto &info) { return std::string(info.param.name); });

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A rows entry with one row whose caption and sub-items are empty. The
// count may claim more sub-items than the block holds.
QByteArray rowEntryWithSubItems(quint32 claimed, quint32 present)
{
    // In order: version, estimate, row count of 1, twelve zero bytes, sub-item count, four zero
    // bytes, an empty caption, one zero length byte per sub-item and two FF bytes per sub-item.
    // With 64 sub-items that makes 30 + 64 + 128 = 222 bytes. The estimate is left at 0, and the
    // block is still accepted.
    QByteArray block = hex("01") + le32(0) + le32(1) + QByteArray(12, '\0') + le32(claimed)
        + le32(0) + hex("00") + QByteArray(present, '\0') + QByteArray(2 * present, '\xFF');
    return entry("Items.ItemData", hex("0A") + le32(block.size()) + block);
}

QByteArray columnsEntryWith(int count)
{
    QByteArray items;
    // An item that starts and ends at once, which is the smallest form a column can take.
    for (int i = 0; i < count; ++i)
        items += hex("0100");
    return entry("Columns", hex("0E") + items + hex("00"));
}

struct BoundCase {
    const char *name;
    QByteArray entries;
    QString message; // empty: accepted
};

void PrintTo(const BoundCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListFileBounds : public testing::TestWithParam<BoundCase> { };

// The program writes one sub-item per row and two columns; files that ask
// for far more are refused before they cost time and memory.
TEST_P(ListFileBounds, RefuseCountsBeyondTheBound)
{
    ListDescription list = windowList();
    EXPECT_EQ(load(fileWith(GetParam().entries), list), GetParam().message);
}

// With 65 sub-items the bytes are all present, so the bound itself refuses them and not a short
// block. The row with twenty million claims them in a block that holds none.
INSTANTIATE_TEST_SUITE_P(Counts, ListFileBounds,
    testing::Values(BoundCase { "SubItemsAtTheBound", rowEntryWithSubItems(64, 64), {} },
        BoundCase { "SubItemsPastTheBound", rowEntryWithSubItems(65, 65),
            entryError("Items.ItemData", "Stream read error") },
        BoundCase { "TwentyMillionSubItems", rowEntryWithSubItems(20'000'000, 0),
            entryError("Items.ItemData", "Stream read error") },
        BoundCase { "ColumnsAtTheBound", columnsEntryWith(64), {} },
        BoundCase { "ColumnsPastTheBound", columnsEntryWith(65),
            entryError("Columns", "Stream read error") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ListFileBounds, SixtyFourSubItemsAndColumnsComeBack)
{
    ListDescription list = windowList();
    // Both entries are at their bound in one file, so the two counts do not add up against a
    // shared limit.
    ASSERT_EQ(load(fileWith(columnsEntryWith(64) + rowEntryWithSubItems(64, 64)), list), QString());
    EXPECT_EQ(list.columns.size(), 64);
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows[0].subItems.size(), 64);
}

TEST(ListFileFailures, WhatWasAppliedBeforeTheFailureStays)
{
    // The friend-list file cut inside its first flag: position, hint,
    // columns and rows are applied, the flags not.
    ListDescription list = windowList();
    // Byte 300 is where the value of MultiSelect would start, so its name is read and the value is
    // missing.
    EXPECT_FALSE(load(friendListFile().left(300), list).isEmpty());
    ListDescription expected = friendList();
    // These are the values windowList leaves at their initial state. They belong to entries that
    // are not reached before the cut.
    expected.multiSelect = expected.readOnly = expected.rowSelect = false;
    expected.tabOrder = -1;
    expected.reportView = false;
    EXPECT_EQ(list, expected);
}

// Opens like a normal device but fails each read and write with -1, as QIODevice prescribes for
// errors. That reaches the writer's error path without a full disk.
class FailingDevice : public QIODevice {
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

TEST(ListFileFailures, ADeviceThatRefusesTheBytesGivesAWriteError)
{
    FailingDevice device;
    device.open(QIODevice::WriteOnly);
    try {
        pevo::writeListStream(friendList(), &device);
        // Reached when no exception came, so a write error that is silently ignored fails the
        // test.
        FAIL() << "no error";
    } catch (const pevo::Error &error) {
        // At stream level the message has no path or cause. Saving to a named file gives the
        // longer form with both.
        EXPECT_EQ(error.message(), "Stream write error");
    }
}

} // namespace
