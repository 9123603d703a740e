#pragma once

// What the window benchmarks share: the stand-in service, waiting by running
// the event loop, the main process's peak memory, medians.

#include "tests/support/wait.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <sys/resource.h>
#include <vector>

namespace pevo::bench {

// The stand-in service on free loopback ports, for the life of the object;
// its addresses are empty when it did not start.
class StandInService {
public:
    StandInService(const QString &program, const QStringList &extraArguments = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program,
            QStringList { QStringLiteral("--portal-port"), QStringLiteral("0"),
                QStringLiteral("--minihome-port"), QStringLiteral("0") }
                + extraArguments);
        // Members to generate can take a while before the ports are told.
        if (!m_process.waitForReadyRead(30000))
            return;
        const QList<QByteArray> ports = m_process.readLine().trimmed().split(' ');
        if (ports.size() != 3)
            return;
        portal = "http://127.0.0.1:" + ports[1];
        miniHome = "http://127.0.0.1:" + ports[2];
    }

    ~StandInService()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    StandInService(const StandInService &) = delete;
    StandInService &operator=(const StandInService &) = delete;

    QByteArray portal;
    QByteArray miniHome;

private:
    QProcess m_process;
};

// Waiting by running the event loop, as the window tests do.
template <typename Condition> bool runUntil(Condition done, int timeoutMs = 60000)
{
    return test::waitUntil(done, timeoutMs);
}

// This process's peak resident memory in KiB; child processes not included.
inline long peakRssKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace pevo::bench
