#pragma once

#include <QJsonArray>
#include <QVariant>
#include <QWebEngineView>
#include <functional>

class QWebEngineProfile;

namespace pevo {

class BrowserPage;

// The program's browser control: a web view with the operations and events
// the window relies on, named after the control it replaces. Navigation
// returns at once; ReadyState() tells when the page is complete. Calls into
// the page (late binding, reading the markup) are synchronous: they wait for
// the engine's answer without letting user input or DocumentComplete run in
// between, so that WaitLoading stays the only place where handlers nest.
class EmbeddedWB : public QWebEngineView {
    Q_OBJECT
public:
    static constexpr int READYSTATE_LOADING = 1;
    static constexpr int READYSTATE_COMPLETE = 4;

    EmbeddedWB(QWebEngineProfile *profile, const QByteArray &userAgent, QWidget *parent = nullptr);
    ~EmbeddedWB() override;

    // Starts loading the address; raises pevo::Error when it is not one.
    void Navigate(const QString &url);
    int ReadyState() const;
    QString LocationURL() const;

    // The markup inside the document's root element, serialised with
    // upper-case tag names, unquoted attribute values where none are needed
    // and "&amp;" for an ampersand inside an attribute value.
    QString documentElementInnerHtml();

    // Runs a late-bound chain from the control's automation object; each step
    // is {"get": name}, {"call": name, "args": [...]} or {"set": name,
    // "value": v}. Member names match without regard to case. Raises
    // pevo::Error with the page's reason when a step fails.
    QVariant lateBound(const QJsonArray &steps);

    // How long a synchronous call into the page may take before it fails.
    void setScriptTimeout(int milliseconds) { m_scriptTimeoutMs = milliseconds; }

    // Events. The out-parameters follow the control's own signatures.
    std::function<void(EmbeddedWB *sender, const QString &url)> OnDocumentComplete;
    std::function<quint32(quint32 dwTranslate, const QString &urlIn, QString &urlOut)>
        OnTranslateUrl;
    std::function<void(EmbeddedWB *sender, EmbeddedWB *&ppDisp, bool &cancel)> OnNewWindow2;
    std::function<void(EmbeddedWB *sender, const QString &errorLine, const QString &errorCharacter,
        const QString &errorCode, const QString &errorMessage, const QString &errorUrl,
        bool &continueScript, bool &showDialog)>
        OnScriptError;
    std::function<void(EmbeddedWB *sender)> OnWindowClosing;

private:
    friend class BrowserPage;

    QVariant callBridge(const QString &call);
    void loadStarted();
    void loadFinished(bool ok);
    void postDocumentComplete();
    void fireDocumentComplete();
    void translateUrl(const QUrl &url);

    BrowserPage *m_page;
    bool m_expectStart = false; // Navigate() ran and the engine has not started yet
    int m_loadsInFlight = 0;
    int m_syncCalls = 0;
    bool m_completePending = false;
    int m_scriptTimeoutMs = 30000;
};

} // namespace pevo
