#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pevo {

// pevo-service as a child process of a Qt program: the desktop program, the
// window tests and the benches start it through this. It is ready once it
// has printed its "ports <portal> <minihome>" line, and stops with the
// object.
class StandInProcess {
public:
    StandInProcess() = default;
    ~StandInProcess() { stop(); }
    StandInProcess(const StandInProcess &) = delete;
    StandInProcess &operator=(const StandInProcess &) = delete;

    // The child gets SIGTERM when this process dies, even by a crash. Set
    // before start.
    void endWithThisProcess() { m_endWithThisProcess = true; }

    // Starts program with arguments and waits at most timeoutMs for its
    // ports line. Returns an empty string once it listens; otherwise why
    // not (it could not start, ended first, printed something else, or said
    // nothing in time), and the child is stopped. Its stderr stays this
    // process's.
    QString start(const QString &program, const QStringList &arguments, int timeoutMs = 30000);
    // Asks it to end (SIGTERM), then kills it if it lingers.
    void stop();

    bool isRunning() const { return m_process.state() == QProcess::Running && m_portalPort > 0; }
    qint64 processId() const { return m_process.processId(); }
    int portalPort() const { return m_portalPort; }
    int miniHomePort() const { return m_miniHomePort; }
    // "http://127.0.0.1:<port>" of each server; empty unless running.
    QByteArray portalBase() const;
    QByteArray miniHomeBase() const;

private:
    QString endedEarly(const QString &program) const;
    QString fail(const QString &reason);

    QProcess m_process;
    bool m_endWithThisProcess = false;
    int m_portalPort = 0;
    int m_miniHomePort = 0;
};

} // namespace pevo
