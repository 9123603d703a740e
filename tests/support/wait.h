#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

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
