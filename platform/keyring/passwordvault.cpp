#include "platform/keyring/passwordvault.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <glib.h>
#include <qt6keychain/keychain.h>

namespace pevo {
namespace {

// A job that got no answer in time, until the answer comes. QtKeychain runs
// one job at a time, so meanwhile any other job would only wait behind it.
QPointer<QKeychain::Job> &unanswered()
{
    static QPointer<QKeychain::Job> job;
    return job;
}

// QtKeychain's Secret Service backend (libsecret) answers through GLib's
// main context, which Qt's event loop leaves alone when it does not run on
// GLib (the program turns that off, see app/eventdispatcher.h).
bool qtRunsGlib()
{
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

void runGlibOnce()
{
    // Bounded, in case a source is ready again every time.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) { }
}

QString describe(QKeychain::Error error, const QString &text)
{
    if (!text.isEmpty())
        return text;
    switch (error) {
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("사용자가 키링 사용을 거부했습니다");
    case QKeychain::AccessDenied:
        return QStringLiteral("키링이 접근을 거부했습니다");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("쓸 수 있는 키링이 없습니다");
    default:
        return QStringLiteral("키링 오류 %1").arg(int(error));
    }
}

} // namespace

PasswordVault::PasswordVault(QString service, std::chrono::milliseconds timeLimit)
    : m_service(std::move(service))
    , m_timeLimit(timeLimit)
{
}

PasswordVault::Answer PasswordVault::read(const QString &loginId)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(loginId);
    return run(job);
}

PasswordVault::Answer PasswordVault::store(const QString &loginId, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(loginId);
    job->setTextData(password);
    return run(job);
}

PasswordVault::Answer PasswordVault::erase(const QString &loginId)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(loginId);
    return run(job);
}

PasswordVault::Answer PasswordVault::run(QKeychain::Job *job)
{
    // Never a file in plain text where no keyring is found.
    job->setInsecureFallback(false);
    // The job deletes itself when it finishes, even after this call has
    // given up on it.
    job->setAutoDelete(true);
    const bool pumpGlib = !qtRunsGlib();
    if (unanswered()) {
        if (pumpGlib)
            runGlibOnce();
        if (unanswered()) {
            delete job;
            return { Answer::Status::Unavailable, {},
                QStringLiteral("키링이 앞선 요청에 아직 답하지 않았습니다") };
        }
    }

    Answer answer;
    bool finished = false;
    // Safe at start and at close alike: the wait takes no user input, and
    // what else arrives meanwhile (pages, timers, a second close) is what
    // the window's own waits for pages handle already. It ends with the
    // job's answer or the time limit, whichever comes first.
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        if (done->error() == QKeychain::NoError) {
            answer.status = Answer::Status::Done;
            if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                answer.password = read->textData();
        } else if (done->error() == QKeychain::EntryNotFound) {
            answer.status = Answer::Status::NotFound;
        } else {
            answer.why = describe(done->error(), done->errorString());
        }
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer glib;
    if (pumpGlib) {
        QObject::connect(&glib, &QTimer::timeout, &loop, runGlibOnce);
        glib.start(std::chrono::milliseconds(5));
    }
    limit.start(m_timeLimit);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        unanswered() = job;
        QObject::connect(job, &QKeychain::Job::finished, [] { unanswered() = nullptr; });
        answer.why = QStringLiteral("키링이 %1초 안에 답하지 않았습니다")
                         .arg(std::chrono::duration<double>(m_timeLimit).count());
    }
    return answer;
}

} // namespace pevo
