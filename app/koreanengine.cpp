#include "app/koreanengine.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWebEngineProfile>

namespace pevo {

void useKoreanLocale()
{
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
}

bool useKoreanEngineTexts()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(
            QStringLiteral("qtwebengine_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void askForKoreanPages(QWebEngineProfile &profile)
{
    profile.setHttpAcceptLanguage(QStringLiteral("ko-KR,ko"));
}

} // namespace pevo
