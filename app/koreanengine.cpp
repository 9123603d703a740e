#include "app/koreanengine.h"

#include <QLocale>
#include <QWebEngineProfile>

namespace pevo {

void useKoreanLocale()
{
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
}

void askForKoreanPages(QWebEngineProfile &profile)
{
    profile.setHttpAcceptLanguage(QStringLiteral("ko-KR,ko"));
}

} // namespace pevo
