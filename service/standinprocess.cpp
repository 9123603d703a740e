#include "service/standinprocess.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace pevo {
namespace {

// A port as the ports line gives it: a bound one, never 0.
int portOf(const QByteArray &word)
{
    bool ok = false;
    const int port = word.toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
}

QByteArray base(int port)
{
    return port > 0 ? "http://127.0.0.1:" + QByteArray::number(port) : QByteArray();
}

} // namespace

QString StandInProcess::start(const QString &program, const QStringList &arguments, int timeoutMs)
{
    stop();
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (m_endWithThisProcess)
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs))
        return fail(
            QStringLiteral("%1 could not be started: %2").arg(program, m_process.errorString()));

    const QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning)
            return fail(endedEarly(program));
        if (deadline.hasExpired())
            return fail(QStringLiteral("%1 did not tell its ports within %2 ms")
                            .arg(program)
                            .arg(timeoutMs));
        m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    const QByteArray line = m_process.readLine().trimmed();
    const QList<QByteArray> words = line.split(' ');
    if (words.size() != 3 || words[0] != "ports" || !portOf(words[1]) || !portOf(words[2]))
        return fail(QStringLiteral("%1 said \"%2\" instead of \"ports <portal> <minihome>\"")
                        .arg(program, QString::fromUtf8(line)));
    if (m_process.state() == QProcess::NotRunning)
        return fail(endedEarly(program));
    m_portalPort = portOf(words[1]);
    m_miniHomePort = portOf(words[2]);
    return {};
}

QString StandInProcess::endedEarly(const QString &program) const
{
    return m_process.exitStatus() == QProcess::CrashExit
        ? QStringLiteral("%1 crashed before it listened").arg(program)
        : QStringLiteral("%1 ended before it listened (exit code %2)")
              .arg(program)
              .arg(m_process.exitCode());
}

QString StandInProcess::fail(const QString &reason)
{
    stop();
    return reason;
}

void StandInProcess::stop()
{
    m_portalPort = 0;
    m_miniHomePort = 0;
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray StandInProcess::portalBase() const
{
    return isRunning() ? base(m_portalPort) : QByteArray();
}

QByteArray StandInProcess::miniHomeBase() const
{
    return isRunning() ? base(m_miniHomePort) : QByteArray();
}

} // namespace pevo
