#include "tests/support/serviceprocess.h"

#include <QFile>

namespace pevo::test {

ServiceProcess::ServiceProcess(const QString &dataFile)
    : ServiceProcess(dataFile, {})
{
}

ServiceProcess::ServiceProcess(const QString &dataFile, const QStringList &extraArguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(PEVO_SERVICE_BINARY),
        QStringList { QStringLiteral("--data"), dataFile, QStringLiteral("--portal-port"),
            QStringLiteral("0"), QStringLiteral("--minihome-port"), QStringLiteral("0"),
            QStringLiteral("--log"), m_dir.filePath(QStringLiteral("requests.log")) }
            + extraArguments);
    if (!m_process.waitForStarted(10000))
        return;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
    const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
    if (words.size() == 3 && words[0] == "ports") {
        m_portalPort = words[1].toInt();
        m_miniHomePort = words[2].toInt();
    }
}

ServiceProcess::~ServiceProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

Endpoints ServiceProcess::endpoints() const
{
    const QByteArray portal = "http://127.0.0.1:" + QByteArray::number(m_portalPort);
    const QByteArray miniHome = "http://127.0.0.1:" + QByteArray::number(m_miniHomePort);
    return { portal, miniHome, portal + "/notice.html", "20061004" };
}

QList<ServedRequest> ServiceProcess::requests() const
{
    QList<ServedRequest> result;
    QFile log(m_dir.filePath(QStringLiteral("requests.log")));
    if (!log.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() < 5)
            continue;
        result.append({ QString::fromUtf8(f[0]), QString::fromUtf8(f[1]), QString::fromUtf8(f[2]),
            QString::fromUtf8(f[3]), QString::fromUtf8(f[4]) });
    }
    return result;
}

} // namespace pevo::test
