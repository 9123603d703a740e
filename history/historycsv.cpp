#include "history/historycsv.h"

#include "platform/codepage.h"

#include <QDateTime>

namespace pevo::historycsv {

QByteArray header()
{
    return QByteArrayLiteral("member_id,friend_tid,name,time,how\r\n");
}

QByteArray line(const Visit &visit)
{
    const QString time
        = QDateTime::fromMSecsSinceEpoch(visit.utcMs, Qt::UTC).toString(Qt::ISODateWithMs);
    return field(cp949::toUnicode(visit.memberId).toUtf8()) + ','
        + field(cp949::toUnicode(visit.tid).toUtf8()) + ','
        + field(cp949::toUnicode(visit.name).toUtf8()) + ',' + field(time.toUtf8()) + ','
        + field(visitStartText(visit.start).toUtf8()) + "\r\n";
}

QByteArray field(const QByteArray &utf8)
{
    const bool quote
        = utf8.contains(',') || utf8.contains('"') || utf8.contains('\r') || utf8.contains('\n');
    if (!quote)
        return utf8;
    QByteArray quoted = utf8;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

} // namespace pevo::historycsv
