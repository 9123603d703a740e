#pragma once

#include "storage/listfile.h"

#include <QByteArray>
#include <QString>
#include <ostream>

// Readable GoogleTest output for Qt texts and list descriptions.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << bytes.toHex(' ').toStdString();
}

namespace pevo {

inline void PrintTo(const ListDescription &list, std::ostream *out)
{
    const auto text = [](const QByteArray &bytes) { return bytes.toHex().toStdString(); };
    *out << list.name.toStdString() << " at " << list.left << ',' << list.top << ' ' << list.width
         << 'x' << list.height << " hint " << text(list.hint) << " columns";
    for (const ListColumn &column : list.columns)
        *out << " [" << text(column.caption) << ' ' << column.width << ']';
    *out << " rows";
    for (const ListRow &row : list.rows) {
        *out << " [" << text(row.caption);
        for (const QByteArray &subItem : row.subItems)
            *out << ' ' << text(subItem);
        *out << ']';
    }
    *out << " flags " << list.multiSelect << list.readOnly << list.rowSelect << " tab "
         << list.tabOrder << " report " << list.reportView;
}

} // namespace pevo
