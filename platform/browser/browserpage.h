#pragma once

#include <QWebEnginePage>

namespace pevo {

class EmbeddedWB;

// Page policy: reports followed addresses, new windows and script errors to
// the control; decides nothing itself.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile *profile, EmbeddedWB *control);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
        int lineNumber, const QString &sourceId) override;

private:
    EmbeddedWB *m_control;
};

} // namespace pevo
