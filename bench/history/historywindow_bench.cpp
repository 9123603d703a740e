// The history window over 1,000,000 visits (one member's, a second apart,
// to 10,000 friends with random Hangul names) and 30,000 friend changes,
// offscreen: building the window, opening it on the visits tab, each other
// tab's first screen, a scroll of several screens, and the filter (a
// common 초성, then one that matches almost nothing, which reads the whole
// history a step at a time). Each figure is the median and the slowest of
// a few rounds; the window is drawn before the clock stops.

#include "bench/brief.h"
#include "bench/history/benchhistory.h"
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

// Runs the events waiting, painting included.
void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// Until the filter's search has ended, counting the longest turn of the
// event loop meanwhile: what the user waits for a key or a click.
double searchUntilDone(const pevo::VisitsModel &model, double &longestTurnMs)
{
    return timed([&] {
        while (model.isSearching()) {
            longestTurnMs = std::max(longestTurnMs, timed([] { QApplication::processEvents(); }));
        }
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
    std::vector<double> commonMs, rareFirstMs, rareAllMs, rareTurnMs, daysFilteredMs;
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<pevo::HistoryWindow> window;
        buildMs.push_back(timed([&] { window = std::make_unique<pevo::HistoryWindow>(source); }));
        openMs.push_back(timed([&] {
            window->open();
            settle();
        }));
        QTabWidget *tabs = window->tabs();
        friendsMs.push_back(timed([&] {
            tabs->setCurrentIndex(pevo::HistoryWindow::FriendsTab);
            settle();
        }));
        daysMs.push_back(timed([&] {
            tabs->setCurrentIndex(pevo::HistoryWindow::DaysTab);
            settle();
        }));
        changesMs.push_back(timed([&] {
            tabs->setCurrentIndex(pevo::HistoryWindow::ChangesTab);
            settle();
        }));

        tabs->setCurrentIndex(pevo::HistoryWindow::VisitsTab);
        settle();
        QScrollBar *bar = window->visitsView()->verticalScrollBar();
        for (int screen = 0; screen < kScreens; ++screen) {
            scrollMs.push_back(timed([&] {
                bar->setValue(bar->value() + bar->pageStep());
                settle();
            }));
        }

        // Typed one key at a time, as the user does.
        const pevo::VisitsModel &visits = *window->visitsModel();
        commonMs.push_back(timed([&] {
            window->filterField()->setText(QStringLiteral("ㅎ"));
            settle();
        }));
        double turnMs = 0;
        const double typedMs = timed([&] {
            window->filterField()->setText(QStringLiteral("ㅎㅎㅎ"));
            settle();
        });
        rareFirstMs.push_back(typedMs);
        rareAllMs.push_back(typedMs + searchUntilDone(visits, turnMs));
        rareTurnMs.push_back(turnMs);
        window->filterField()->setText(QStringLiteral("ㅎ"));
        settle();
        daysFilteredMs.push_back(timed([&] {
            tabs->setCurrentIndex(pevo::HistoryWindow::DaysTab);
            settle();
        }));
        if (round == 0)
            std::printf("(%d visits shown after the scroll; the rare filter found %d)\n",
                window->visitsModel()->rowCount(), visits.rowCount());
    }

    print("build the window", buildMs, "start-up pays nothing");
    print("open on the visits tab, first screen drawn", openMs, "goal under 300 ms");
    print("friends tab (10,000 friends), first screen", friendsMs, "goal under 300 ms");
    print("days tab, 30 days", daysMs, "goal under 300 ms");
    print("friend changes tab, first screen", changesMs, "goal under 300 ms");
    print("scroll one screen of visits", scrollMs, "smooth: under 16 ms");
    print("filter \"ㅎ\": first screen", commonMs, "goal under 300 ms");
    print("filter \"ㅎㅎㅎ\": the key's own turn", rareFirstMs, "goal under 300 ms");
    print("filter \"ㅎㅎㅎ\": the whole history read", rareAllMs, "in steps, in the background");
    print("filter \"ㅎㅎㅎ\": longest turn while read", rareTurnMs, "the window answers");
    print("days tab with filter \"ㅎ\"", daysFilteredMs, "goal under 300 ms");
    return 0;
}
