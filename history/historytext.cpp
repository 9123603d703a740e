#include "history/historytext.h"

#include "lists/displayname.h"
#include "platform/codepage.h"

#include <QDateTime>
#include <QLocale>

namespace pevo {

QString localTimeText(qint64 utcMs, const QTimeZone &zone)
{
    return QLocale::c().toString(
        QDateTime::fromMSecsSinceEpoch(utcMs, zone), QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString visitStartWord(VisitStart start)
{
    switch (start) {
    case VisitStart::Random:
        return QStringLiteral("랜덤");
    case VisitStart::DoubleClick:
        return QStringLiteral("더블클릭");
    case VisitStart::Enter:
        return QStringLiteral("엔터");
    case VisitStart::Menu:
        return QStringLiteral("메뉴");
    case VisitStart::Next:
        return QStringLiteral("다음");
    }
    Q_UNREACHABLE();
}

QString friendChangeWord(FriendChangeKind kind)
{
    switch (kind) {
    case FriendChangeKind::Joined:
        return QStringLiteral("새 일촌");
    case FriendChangeKind::Left:
        return QStringLiteral("일촌 끊김");
    case FriendChangeKind::Renamed:
        return QStringLiteral("이름 바뀜");
    }
    Q_UNREACHABLE();
}

QString shownName(const QByteArray &name)
{
    return decodeCharacterReferences(cp949::toUnicode(name));
}

} // namespace pevo
