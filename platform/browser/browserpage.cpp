#include "platform/browser/browserpage.h"

#include "platform/browser/embeddedwb.h"

namespace pevo {

BrowserPage::BrowserPage(QWebEngineProfile *profile, EmbeddedWB *control)
    : QWebEnginePage(profile, control)
    , m_control(control)
{
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Addresses the program opens itself are not the page's; every other one
    // is offered for translation before the browser goes there.
    if (type != NavigationTypeTyped)
        m_control->translateUrl(url);
    if (isMainFrame && type != NavigationTypeTyped && type != NavigationTypeRedirect)
        m_control->pageNavigates(url);
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
    const QString &message, int lineNumber, const QString &sourceId)
{
    // Only errors are script errors; other console output is dropped, and
    // nothing is printed either way.
    if (level != ErrorMessageLevel || !m_control->OnScriptError)
        return;
    bool continueScript = true;
    bool showDialog = true;
    m_control->OnScriptError(m_control, QString::number(lineNumber), QString(), QString(), message,
        sourceId, continueScript, showDialog);
}

} // namespace pevo
