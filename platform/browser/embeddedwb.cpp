#include "platform/browser/embeddedwb.h"

#include "platform/browser/browserpage.h"
#include "platform/browser/useragent.h"
#include "platform/error.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <memory>

namespace pevo {
namespace {

const QString &bridgeSource()
{
    static const QString source = [] {
        QFile file(QStringLiteral(":/pevo/dom_bridge.js"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The browser bridge script is missing from the resources");
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

// S_FALSE: the browser goes on with the address unchanged.
constexpr quint32 kTranslateUnchanged = 1;

} // namespace

EmbeddedWB::EmbeddedWB(QWebEngineProfile *profile, const QByteArray &userAgent, QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new BrowserPage(profile, this))
{
    m_page->setUrlRequestInterceptor(new UserAgentInterceptor(userAgent, m_page));
    setPage(m_page);
    connect(m_page, &QWebEnginePage::loadStarted, this, &EmbeddedWB::loadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &EmbeddedWB::loadFinished);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] {
        if (OnWindowClosing)
            OnWindowClosing(this);
    });
    connect(m_page, &QWebEnginePage::newWindowRequested, this,
        [this](QWebEngineNewWindowRequest &request) {
            // The address is offered for translation before the window
            // opens, as for any address the page goes to.
            translateUrl(request.requestedUrl());
            EmbeddedWB *target = nullptr;
            bool cancel = false;
            if (OnNewWindow2)
                OnNewWindow2(this, target, cancel);
            // The handler loads the address into the browser it hands
            // back; adopting the engine's new contents as well would load
            // the page twice, so the request itself is left unused.
        });
}

EmbeddedWB::~EmbeddedWB() = default;

void EmbeddedWB::Navigate(const QString &url)
{
    const QUrl address(url);
    if (!address.isValid() || address.isRelative())
        throw Error(QStringLiteral("Invalid address: %1").arg(url));
    m_expectStart = true;
    m_page->load(address);
}

int EmbeddedWB::ReadyState() const
{
    return (m_expectStart || m_loadsInFlight > 0) ? READYSTATE_LOADING : READYSTATE_COMPLETE;
}

QString EmbeddedWB::LocationURL() const
{
    return m_page->url().toString(QUrl::FullyEncoded);
}

void EmbeddedWB::loadStarted()
{
    m_expectStart = false;
    ++m_loadsInFlight;
}

void EmbeddedWB::loadFinished(bool)
{
    // A load that finishes after Navigate() but before the engine started the
    // new one belongs to the page we are leaving.
    if (m_loadsInFlight > 0)
        --m_loadsInFlight;
    if (m_expectStart || m_loadsInFlight > 0)
        return;
    if (m_syncCalls > 0) {
        m_completePending = true;
        return;
    }
    postDocumentComplete();
}

void EmbeddedWB::postDocumentComplete()
{
    // The engine calls us from inside its own task, where it runs no further
    // task until we return: a handler that waits for the next page would
    // wait for ever. So the event is delivered from the event loop instead.
    QMetaObject::invokeMethod(this, &EmbeddedWB::fireDocumentComplete, Qt::QueuedConnection);
}

void EmbeddedWB::fireDocumentComplete()
{
    if (OnDocumentComplete)
        OnDocumentComplete(this, LocationURL());
}

void EmbeddedWB::translateUrl(const QUrl &url)
{
    if (!OnTranslateUrl)
        return;
    QString out;
    OnTranslateUrl(0, url.toString(QUrl::FullyEncoded), out);
}

QVariant EmbeddedWB::callBridge(const QString &call)
{
    struct Answer {
        bool done = false;
        QVariant value;
        QEventLoop loop;
    };
    auto answer = std::make_shared<Answer>();
    m_page->runJavaScript(bridgeSource() + QLatin1Char('\n') + call,
        QWebEngineScript::ApplicationWorld, [answer](const QVariant &value) {
            answer->value = value;
            answer->done = true;
            answer->loop.quit();
        });
    ++m_syncCalls;
    if (!answer->done) {
        QTimer::singleShot(m_scriptTimeoutMs, &answer->loop, &QEventLoop::quit);
        answer->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    --m_syncCalls;
    if (m_syncCalls == 0 && m_completePending) {
        // Deliver what arrived during the call once the caller's step is done.
        m_completePending = false;
        postDocumentComplete();
    }
    if (!answer->done)
        throw Error(QStringLiteral("The page did not answer within %1 seconds")
                        .arg(m_scriptTimeoutMs / 1000));
    const QVariantMap result = answer->value.toMap();
    if (result.isEmpty())
        throw Error(QStringLiteral("The page cannot be reached"));
    if (!result.value(QStringLiteral("ok")).toBool())
        throw Error(result.value(QStringLiteral("error")).toString());
    return result.value(QStringLiteral("value"));
}

QString EmbeddedWB::documentElementInnerHtml()
{
    return callBridge(QStringLiteral("window.__pevo.innerMarkup()")).toString();
}

QVariant EmbeddedWB::lateBound(const QJsonArray &steps)
{
    const QString json = QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact));
    return callBridge(QStringLiteral("window.__pevo.late(%1)").arg(json));
}

} // namespace pevo
