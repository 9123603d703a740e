#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace pevo::test {

// Runs the event loop until the condition holds or the time is up; true when
// it holds. Qt Test's own waits sleep between rounds of events, which starves
// the web engine.
template <typename Condition> bool waitUntil(Condition done, int timeoutMs = 20000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done();
}

// Runs action from whatever event loop runs once condition holds: inside
// one of the window's waits, where the user's keys and clicks land too.
inline void actWhen(QObject *context, std::function<bool()> condition, std::function<void()> action)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, condition, action] {
        if (!condition())
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(2);
}

} // namespace pevo::test

// QTRY_VERIFY_WITH_TIMEOUT and QTRY_COMPARE_WITH_TIMEOUT, waiting with
// waitUntil.
#define PEVO_TRY_VERIFY(expr, timeoutMs)                                                           \
    QVERIFY2(pevo::test::waitUntil([&] { return bool(expr); }, timeoutMs), #expr)
#define PEVO_TRY_COMPARE(expr, expected, timeoutMs)                                                \
    do {                                                                                           \
        pevo::test::waitUntil([&] { return (expr) == (expected); }, timeoutMs);                    \
        QCOMPARE(expr, expected);                                                                  \
    } while (false)
