#include "app/koreanengine.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWebEngineProfile>

namespace pevo {

void useKoreanLocale()
{
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
}

namespace {

// The engine names its page menu's entries in a context that Qt WebEngine's
// Korean translation does not cover yet; the same texts are there under the
// page's older context, and the few that are missing are ours.
class EngineMenuTranslator : public QTranslator {
public:
    explicit EngineMenuTranslator(QObject *parent)
        : QTranslator(parent)
    {
    }

    bool loadEngineTexts()
    {
        return m_engine.load(
            QStringLiteral("qtwebengine_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
        int n) const override
    {
        if (qstrcmp(context, "RenderViewContextMenuQt") != 0)
            return m_engine.translate(context, sourceText, disambiguation, n);
        QString text = m_engine.translate("QWebEnginePage", sourceText, disambiguation, n);
        if (text.isEmpty())
            text = menuTexts().value(QLatin1String(sourceText));
        return text;
    }

    bool isEmpty() const override { return false; }

private:
    static const QHash<QLatin1String, QString> &menuTexts()
    {
        static const QHash<QLatin1String, QString> texts = {
            { QLatin1String("Select all"), QStringLiteral("모두 선택") },
            { QLatin1String("Paste and match style"), QStringLiteral("서식 없이 붙여넣기") },
            { QLatin1String("Open link in new window"), QStringLiteral("새 창에서 링크 열기") },
            { QLatin1String("Open link in new tab"), QStringLiteral("새 탭에서 링크 열기") },
            { QLatin1String("Open link in new background tab"),
                QStringLiteral("새 백그라운드 탭에서 링크 열기") },
            { QLatin1String("Open link in this window"), QStringLiteral("이 창에서 링크 열기") },
            { QLatin1String("Copy link address"), QStringLiteral("링크 주소 복사") },
            { QLatin1String("Save link"), QStringLiteral("링크 저장") },
            { QLatin1String("Copy image"), QStringLiteral("이미지 복사") },
            { QLatin1String("Copy image address"), QStringLiteral("이미지 주소 복사") },
            { QLatin1String("Save image"), QStringLiteral("이미지 저장") },
            { QLatin1String("Copy media address"), QStringLiteral("미디어 주소 복사") },
            { QLatin1String("Save media"), QStringLiteral("미디어 저장") },
            { QLatin1String("Save page"), QStringLiteral("페이지 저장") },
            { QLatin1String("View page source"), QStringLiteral("페이지 소스 보기") },
            { QLatin1String("Inspect"), QStringLiteral("검사") },
            { QLatin1String("Exit full screen"), QStringLiteral("전체 화면 종료") },
            { QLatin1String("Reload and bypass cache"), QStringLiteral("캐시 없이 새로 고침") },
        };
        return texts;
    }

    QTranslator m_engine;
};

// Qt's translation, less the standard buttons of the program's own boxes:
// those keep the texts the window has always shown.
class ToolkitTranslator : public QTranslator {
public:
    explicit ToolkitTranslator(QObject *parent)
        : QTranslator(parent)
    {
    }

    bool loadToolkitTexts()
    {
        return m_toolkit.load(
            QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
        int n) const override
    {
        if (qstrcmp(context, "QPlatformTheme") == 0 && isFixedButtonText(sourceText))
            return QString();
        return m_toolkit.translate(context, sourceText, disambiguation, n);
    }

    bool isEmpty() const override { return false; }

private:
    static bool isFixedButtonText(const char *sourceText)
    {
        for (const char *fixed : { "OK", "&Yes", "&No" }) {
            if (qstrcmp(sourceText, fixed) == 0)
                return true;
        }
        return false;
    }

    QTranslator m_toolkit;
};

} // namespace

bool useKoreanEngineTexts()
{
    auto *translator = new EngineMenuTranslator(QCoreApplication::instance());
    if (!translator->loadEngineTexts()) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool useKoreanToolkitTexts()
{
    auto *translator = new ToolkitTranslator(QCoreApplication::instance());
    if (!translator->loadToolkitTexts()) {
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
