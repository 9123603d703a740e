// Time of recording one visit in a history of 1,000,000 visits (median and
// slowest of 1,000), and of the tooltips' lookup for a list of 10,000
// friends and for one row. The history is built in a temporary folder, in
// one transaction.

#include "bench/brief.h"
#include "history/visithistory.h"
#include "platform/codepage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kStored = pevo::bench::sized(1000000, 1000);
const int kFriends = pevo::bench::sized(10000, 100);
const int kRecords = pevo::bench::sized(1000, 3);
const int kLookups = pevo::bench::sized(11, 1);
const QByteArray kMember = QByteArrayLiteral("20061004");

QByteArray tidOf(int i)
{
    return QByteArray::number(10000000 + i);
}

QByteArray randomName(QRandomGenerator &random)
{
    QString name;
    for (int i = 0; i < 3; ++i)
        name += QChar(char16_t(0xAC00 + random.bounded(11172)));
    return pevo::cp949::fromUnicode(name);
}

void print(const char *what, std::vector<double> ms, const char *goal)
{
    std::sort(ms.begin(), ms.end());
    std::printf(
        "%-44s median %8.3f ms, slowest %8.3f ms (%s)\n", what, ms[ms.size() / 2], ms.back(), goal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QRandomGenerator random(4711);
    std::vector<QByteArray> names;
    for (int i = 0; i < kFriends; ++i)
        names.push_back(randomName(random));

    auto history = pevo::VisitHistory::open(dir.path());
    const qint64 start = 1765800000000;
    {
        QElapsedTimer timer;
        timer.start();
        history->recordMany(kStored, [&](qsizetype i) {
            const int f = static_cast<int>(random.bounded(kFriends));
            return pevo::Visit { kMember, tidOf(f), names[static_cast<size_t>(f)],
                start + i * 1000LL, pevo::VisitStart::Random };
        });
        std::printf("set-up: %d visits stored in %.1f s\n", kStored, timer.elapsed() / 1000.0);
    }

    std::vector<double> recordMs;
    for (int i = 0; i < kRecords; ++i) {
        const int f = static_cast<int>(random.bounded(kFriends));
        const pevo::Visit visit { kMember, tidOf(f), names[static_cast<size_t>(f)],
            start + (kStored + i) * 1000LL, pevo::VisitStart::DoubleClick };
        QElapsedTimer timer;
        timer.start();
        history->record(visit);
        recordMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("record one visit", recordMs, "goal under 1 ms at the median");

    QList<QByteArray> tids;
    for (int i = 0; i < kFriends; ++i)
        tids.append(tidOf(i));
    std::vector<double> lookupMs;
    qsizetype found = 0;
    for (int i = 0; i < kLookups; ++i) {
        QElapsedTimer timer;
        timer.start();
        found = history->lookup(kMember, tids).size();
        lookupMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("lookup for a 10,000-row list", lookupMs, "once per list fill");
    std::printf("(%lld of %d friends visited)\n", static_cast<long long>(found), kFriends);

    std::vector<double> oneMs;
    for (int i = 0; i < kRecords; ++i) {
        const QByteArray tid = tidOf(static_cast<int>(random.bounded(kFriends)));
        QElapsedTimer timer;
        timer.start();
        history->lookup(kMember, { tid });
        oneMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("lookup for the row under the pointer", oneMs, "one tooltip");
    return 0;
}
