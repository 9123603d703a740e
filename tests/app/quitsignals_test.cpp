#include "app/quitsignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

int g_argc = 1;
char g_name[] = "quitsignals_test";
char *g_argv[] = { g_name, nullptr };

TEST(QuitSignals, AFirstSignalClosesFromTheEventLoop)
{
    QCoreApplication app(g_argc, g_argv);
    for (const int signal : pevo::QuitSignals::kSignals) {
        int closedWith = 0;
        {
            const pevo::QuitSignals quit([&](int received) { closedWith = received; });
            std::raise(signal);
            // Not inside the signal handler, where saving is not safe.
            EXPECT_EQ(closedWith, 0);
            QElapsedTimer waited;
            waited.start();
            while (closedWith == 0 && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        EXPECT_EQ(closedWith, signal);
    }
}

TEST(QuitSignals, ASecondSignalEndsTheProgramAtOnce)
{
    EXPECT_EXIT(
        {
            QCoreApplication app(g_argc, g_argv);
            // A close that hangs, or is refused, does not keep the program alive.
            const pevo::QuitSignals quit([](int) {});
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::exit(0);
        },
        testing::ExitedWithCode(128 + SIGTERM), "");
}

} // namespace
