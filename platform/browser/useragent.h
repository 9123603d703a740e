#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace pevo {

// Puts one browser's user agent on every request it makes, so that two
// browsers can share a profile (and its cookies) but not their agent string.
class UserAgentInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    UserAgentInterceptor(QByteArray userAgent, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_userAgent(std::move(userAgent))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        info.setHttpHeader("User-Agent", m_userAgent);
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            emit pageRequested();
    }

signals:
    // A page's own request is about to go out.
    void pageRequested();

private:
    QByteArray m_userAgent;
};

} // namespace pevo
