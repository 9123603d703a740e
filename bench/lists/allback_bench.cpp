// Time to send a long visited list back with the all-back action, sorting
// included. Prints one line per run and the median.

#include "lists/listmenus.h"
#include "lists/listview.h"
#include "lists/visitlists.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kRuns = 7;

// Three Hangul syllables, as most display names are.
QByteArray randomName(QRandomGenerator &random)
{
    QString name;
    for (int i = 0; i < 3; ++i)
        name += QChar(char16_t(0xAC00 + random.bounded(11172)));
    return pevo::cp949::fromUnicode(name);
}

struct Result {
    double handlerMs;
    double withRepaintMs;
};

Result runOnce(QRandomGenerator &random)
{
    QWidget window;
    auto *friends = new pevo::ListView(&window);
    auto *visited = new pevo::ListView(&window);
    auto *lblPer = new QLabel(&window);
    auto *lblVistPer = new QLabel(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(friends);
    layout->addWidget(visited);
    layout->addWidget(lblPer);
    layout->addWidget(lblVistPer);
    pevo::VisitLists lists(friends, visited, lblPer, lblVistPer, pevo::createListMenus(&window));
    for (int i = 0; i < kRows; ++i)
        visited->addFriend({ randomName(random), QByteArray::number(10000000 + i) });
    window.resize(300, 400);
    window.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    lists.moveAllBack();
    const qint64 handlerNs = timer.nsecsElapsed();
    QApplication::processEvents();
    const qint64 totalNs = timer.nsecsElapsed();

    if (friends->topLevelItemCount() != kRows || visited->topLevelItemCount() != 0)
        std::fprintf(stderr, "rows went astray\n");
    return { handlerNs / 1e6, totalNs / 1e6 };
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QRandomGenerator random(4711);

    std::vector<double> handler;
    std::vector<double> total;
    for (int run = 1; run <= kRuns; ++run) {
        const Result r = runOnce(random);
        std::printf("run %d: all back and sort of %d rows %.1f ms, with the repaint %.1f ms\n", run,
            kRows, r.handlerMs, r.withRepaintMs);
        handler.push_back(r.handlerMs);
        total.push_back(r.withRepaintMs);
    }
    std::sort(handler.begin(), handler.end());
    std::sort(total.begin(), total.end());
    std::printf("median: %.1f ms (with the repaint %.1f ms); goal under 200 ms\n",
        handler[kRuns / 2], total[kRuns / 2]);
    return 0;
}
