#include "app/standin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace pevo {
namespace {

std::optional<int> loopbackPort(const QByteArray &base)
{
    const QUrl url(QString::fromLatin1(base));
    if (url.scheme() != u"http" || url.port() <= 0)
        return std::nullopt;
    if (url.host() != u"127.0.0.1" && url.host() != u"localhost")
        return std::nullopt;
    return url.port();
}

} // namespace

std::optional<StandIn::Ports> StandIn::portsOf(const Endpoints &endpoints)
{
    const std::optional<int> portal = loopbackPort(endpoints.PortalBase);
    const std::optional<int> miniHome = loopbackPort(endpoints.MiniHomeBase);
    if (!portal || !miniHome || *portal == *miniHome)
        return std::nullopt;
    return Ports { *portal, *miniHome };
}

bool StandIn::listening(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return socket.waitForConnected(1000);
}

QString StandIn::findProgram()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString &candidate : { here.filePath(QStringLiteral("pevo-service")),
             here.filePath(QStringLiteral("../service/pevo-service")) }) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

QString StandIn::findMembers()
{
    const QFileInfo installed(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pevo/members.tsv"));
    return installed.isFile() ? installed.canonicalFilePath() : QString();
}

QString StandIn::start(const Endpoints &endpoints, const QString &program, const QString &members)
{
    const std::optional<Ports> ports = portsOf(endpoints);
    if (!ports)
        return QStringLiteral("the service is not the stand-in; nothing started");
    if (listening(ports->portal) || listening(ports->miniHome))
        return QStringLiteral("something already listens on the stand-in's ports");
    if (program.isEmpty())
        return QStringLiteral("no stand-in service installed");

    QStringList arguments { QStringLiteral("--portal-port"), QString::number(ports->portal),
        QStringLiteral("--minihome-port"), QString::number(ports->miniHome) };
    if (!members.isEmpty())
        arguments << QStringLiteral("--data") << members;
    // Ends with the program even when the program cannot stop it itself.
    m_process.endWithThisProcess();
    const QString problem = m_process.start(program, arguments, 10000);
    if (!problem.isEmpty())
        return QStringLiteral("the stand-in service did not start: %1").arg(problem);
    return QStringLiteral("stand-in service started on ports %1 and %2")
        .arg(m_process.portalPort())
        .arg(m_process.miniHomePort());
}

} // namespace pevo
