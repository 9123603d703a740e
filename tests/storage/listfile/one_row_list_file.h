#pragma once

#include "platform/codepage.h"
#include "storage/listfile.h"

#include <QByteArray>
#include <QString>

// The two files of a user whose lists hold the one row 가나다(라마바) / 12345678,
// saved with the window at its initial size, written out entry by entry.
namespace listfile_test {

inline QByteArray cp949(const char *utf8)
{
    return pevo::cp949::fromUnicode(QString::fromUtf8(utf8));
}

inline QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

inline QByteArray utf16le(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

inline const char *const FriendListHint = "더블클릭 하시면 선택하신 일촌 홈페이지로 이동 합니다.";

inline pevo::ListDescription friendList()
{
    pevo::ListDescription list;
    list.name = "ListView1";
    list.left = 112;
    list.top = 547;
    list.width = 241;
    list.height = 113;
    list.hint = cp949(FriendListHint);
    list.columns = { { "Name", 150 }, { "Tid", 70 } };
    list.rows = { { cp949("가나다(라마바)"), { "12345678" } } };
    list.multiSelect = true;
    list.readOnly = true;
    list.rowSelect = true;
    list.tabOrder = 2;
    list.reportView = true;
    return list;
}

inline pevo::ListDescription visitedList()
{
    pevo::ListDescription list = friendList();
    list.name = "ListView2";
    list.left = 360;
    list.hint.clear();
    list.tabOrder = 1;
    return list;
}

// Everything after the list's name up to the end of the columns.
inline QByteArray columnsEntry()
{
    return hex("07") + "Columns" + hex("0E") //
        + hex("01") + hex("07") + "Caption" + hex("0604") + "Name" //
        + hex("05") + "Width" + hex("039600") + hex("00") //
        + hex("01") + hex("07") + "Caption" + hex("0603") + "Tid" //
        + hex("05") + "Width" + hex("0246") + hex("00") //
        + hex("00");
}

inline QByteArray rowsEntry()
{
    return hex("0E") + "Items.ItemData" + hex("0A41000000") //
        + hex("01") + hex("45000000") + hex("01000000") //
        + hex("00000000FFFFFFFFFFFFFFFF") //
        + hex("0100000000000000") //
        + hex("08") + hex("00AC98B0E4B228007CB7C8B914BC2900")
        + hex("0831003200330034003500360037003800") //
        + hex("FFFF");
}

inline QByteArray flagEntries(const char *tabOrder)
{
    return hex("0B") + "MultiSelect" + hex("09") //
        + hex("08") + "ReadOnly" + hex("09") //
        + hex("09") + "RowSelect" + hex("09") //
        + hex("08") + "TabOrder" + hex(tabOrder) //
        + hex("09") + "ViewStyle" + hex("0708") + "vsReport";
}

inline QByteArray header(const char *size)
{
    return hex("FF0A00") + "TLISTVIEW" + hex("00") + hex("3010") + hex(size);
}

inline QByteArray friendListFile()
{
    return header("50010000") + "TPF0" + hex("09") + "TListView" + hex("09") + "ListView1" //
        + hex("04") + "Left" + hex("0270") //
        + hex("03") + "Top" + hex("032302") //
        + hex("05") + "Width" + hex("03F100") //
        + hex("06") + "Height" + hex("0271") //
        + hex("04") + "Hint" + hex("121E000000") + utf16le(QString::fromUtf8(FriendListHint))
        + columnsEntry() + rowsEntry() + flagEntries("0202") + hex("0000");
}

inline QByteArray visitedListFile()
{
    return header("0B010000") + "TPF0" + hex("09") + "TListView" + hex("09") + "ListView2" //
        + hex("04") + "Left" + hex("036801") //
        + hex("03") + "Top" + hex("032302") //
        + hex("05") + "Width" + hex("03F100") //
        + hex("06") + "Height" + hex("0271") //
        + columnsEntry() + rowsEntry() + flagEntries("0201") + hex("0000");
}

} // namespace listfile_test
