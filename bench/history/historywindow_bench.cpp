// The history window over 1,000,000 visits (one member's, a second apart,
// to 10,000 friends with random Hangul names) and 30,000 friend changes,
// offscreen: building the window, opening it on the visits tab, each other
// tab's first screen, a scroll of several screens, and the filter (a
// common 초성, then one that matches almost nothing, which reads the whole
// history a step at a time). Each figure is the median and the slowest of
// a few rounds; the window is drawn before the clock stops.

#include "bench/brief.h"
#include "bench/history/benchhistory.h"
#include "history/dailyvisits.h"
#include "history/visitrecorder.h"
#include "history/visitsmodel.h"
#include "window/historywindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace pevo::bench;

namespace {

const int kStored = sized(1000000, 2000);
const int kFriends = sized(10000, 100);
const int kLogins = sized(100, 2);
constexpr int kChangesPerLogin = 300;
const int kRounds = sized(7, 1);
constexpr int kScreens = 10;

// The window drawn as it is now: what the user sees at the end of this turn
// of the event loop. Work left for later turns is not run.
void draw(QWidget &window)
{
    QApplication::sendPostedEvents();
    window.repaint();
}

// Runs the later turns until done() holds, counting the longest turn:
// what a key or a click waits for meanwhile.
template <typename Done> double runUntil(Done done, double &longestTurnMs)
{
    return timed([&] {
        while (!done())
            longestTurnMs = std::max(longestTurnMs, timed([] { QApplication::processEvents(); }));
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QRandomGenerator random(4711);
    const std::vector<QByteArray> names = friendNames(kFriends, random);
    {
        auto history = pevo::VisitHistory::open(dir.path());
        fill(*history, kStored, names, random);
        for (int login = 0; login < kLogins; ++login) {
            QList<pevo::FriendChange> changes;
            for (int i = 0; i < kChangesPerLogin; ++i) {
                const int f = static_cast<int>(random.bounded(kFriends));
                changes.append({ kMember, tidOf(f), pevo::FriendChangeKind::Renamed,
                    names[static_cast<size_t>(f)], randomName(random),
                    kFirstVisitMs + login * 3600000LL });
            }
            history->recordFriendChanges(changes);
        }
    }
    const qint64 now = kFirstVisitMs + kStored * 1000LL;
    pevo::VisitRecorder history(
        dir.path(),
        [](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); },
        [now] { return now; });
    QList<pevo::FriendEntry> friends;
    for (int i = 0; i < kFriends; ++i)
        friends.append({ names[static_cast<size_t>(i)], tidOf(i) });
    const pevo::HistorySource source { [&history] { return &history; }, [] { return kMember; },
        [&friends] { return friends; }, [] { return true; }, [] { return nullptr; },
        [](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); } };
    std::printf("%d visits, %d friends, %d friend changes\n", kStored, kFriends,
        kLogins * kChangesPerLogin);

    std::vector<double> buildMs, openMs, friendsMs, daysMs, changesMs, scrollMs;
    std::vector<double> commonMs, rareMs, rareAllMs, rareTurnMs;
    std::vector<double> daysFilteredMs, daysFilteredAllMs, daysTurnMs, daysNextKeyMs;
    int scrolled = 0;
    int rareFound = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<pevo::HistoryWindow> window;
        buildMs.push_back(timed([&] { window = std::make_unique<pevo::HistoryWindow>(source); }));
        openMs.push_back(timed([&] {
            window->open();
            draw(*window);
        }));
        QApplication::processEvents();
        QTabWidget *tabs = window->tabs();
        const auto showTab = [&](pevo::HistoryWindow::Tab tab) {
            return timed([&] {
                tabs->setCurrentIndex(tab);
                draw(*window);
            });
        };
        friendsMs.push_back(showTab(pevo::HistoryWindow::FriendsTab));
        daysMs.push_back(showTab(pevo::HistoryWindow::DaysTab));
        changesMs.push_back(showTab(pevo::HistoryWindow::ChangesTab));

        // Each screen's rows as the view asks for them.
        showTab(pevo::HistoryWindow::VisitsTab);
        QApplication::processEvents();
        QScrollBar *bar = window->visitsView()->verticalScrollBar();
        for (int screen = 0; screen < kScreens; ++screen) {
            scrollMs.push_back(timed([&] {
                bar->setValue(bar->value() + bar->pageStep());
                QApplication::processEvents();
                draw(*window);
            }));
        }
        scrolled = window->visitsModel()->rowCount();

        // Typed one key at a time, as the user does.
        const pevo::VisitsModel &visits = *window->visitsModel();
        const auto type = [&](const QString &text) {
            return timed([&] {
                window->filterField()->setText(text);
                draw(*window);
            });
        };
        commonMs.push_back(type(QStringLiteral("ㅎ")));
        QApplication::processEvents();
        double turnMs = 0;
        const double keyMs = type(QStringLiteral("ㅎㅎㅎ"));
        rareMs.push_back(keyMs);
        rareAllMs.push_back(keyMs + runUntil([&] { return !visits.isSearching(); }, turnMs));
        rareTurnMs.push_back(turnMs);
        rareFound = visits.rowCount();

        type(QStringLiteral("ㅎ"));
        const pevo::DailyVisits &daily = *window->dailyVisits();
        turnMs = 0;
        const double tabMs = showTab(pevo::HistoryWindow::DaysTab);
        daysFilteredMs.push_back(tabMs);
        daysFilteredAllMs.push_back(tabMs + runUntil([&] { return !daily.isCounting(); }, turnMs));
        daysTurnMs.push_back(turnMs);
        // The days read serve the next key.
        daysNextKeyMs.push_back(type(QStringLiteral("ㅎㄴ")));
    }
    std::printf(
        "(%d visits shown after the scroll; the rare filter found %d)\n", scrolled, rareFound);

    print("build the window", buildMs, "start-up pays nothing");
    print("open on the visits tab, first screen drawn", openMs, "goal under 300 ms");
    print("friends tab (10,000 friends), first screen", friendsMs, "goal under 300 ms");
    print("days tab, 30 days", daysMs, "goal under 300 ms");
    print("friend changes tab, first screen", changesMs, "goal under 300 ms");
    print("scroll one screen of visits", scrollMs, "smooth: under 16 ms");
    std::printf("common filter: ㅎ; rare filter: ㅎㅎㅎ\n");
    print("common filter, first screen", commonMs, "goal under 300 ms");
    print("rare filter, first screen", rareMs, "goal under 300 ms");
    print("rare filter, the whole history read", rareAllMs, "in later turns");
    print("rare filter, longest turn meanwhile", rareTurnMs, "the window answers");
    print("days tab, common filter, first screen", daysFilteredMs, "goal under 300 ms");
    print("days tab, common filter, all days read", daysFilteredAllMs, "in later turns");
    print("days tab, common filter, longest turn", daysTurnMs, "the window answers");
    print("days tab, next key of the filter", daysNextKeyMs, "goal under 300 ms");
    return 0;
}
