/*
 * Runs a Tour on two bare list views, without a main window or a login, and checks that undo and
 * redo do nothing while its busy callback returns true. One move is recorded through change();
 * after that the row positions and the refresh counter show whether a step ran.
 */
#include "lists/listview.h"
#include "window/findfield.h"
#include "window/tour.h"
#include "window/visitlog.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace pevo;

// Undo and redo while a login or logout waits for its page: the lists are
// about to be replaced, so the keys do nothing then.
class TourBusyTest : public QObject {
    Q_OBJECT

private slots:
    void undoAndRedoWaitWhileBusy()
    {
        QWidget window;
        auto *friends = new ListView(&window);
        auto *visited = new ListView(&window);
        friends->addFriends({ { "a", "1" }, { "b", "2" } });
        QTemporaryDir folder;
        VisitLog log(friends, visited, folder.path(), [] { return QByteArray("9"); }, {});
        FindField find(&window);
        bool busy = false;
        int refreshed = 0;
        // Both callbacks read local variables by reference, so the test switches the busy state
        // simply by assigning to busy.
        Tour tour(friends, visited, log, find, { [&] { return busy; }, [&] { ++refreshed; } });

        tour.change(ListChangeKind::MenuMove, std::nullopt,
            [&] { visited->addTopLevelItem(friends->takeTopLevelItem(0)); });
        QCOMPARE(tour.stack().count(), 1);

        busy = true;
        tour.undo();
        QCOMPARE(visited->topLevelItemCount(), 1);
        QCOMPARE(refreshed, 0);

        busy = false;
        // The refused undo did not use up its step: the same move can still be undone now, and
        // only this call refreshes.
        tour.undo();
        QCOMPARE(friends->entryAt(0).tid, QByteArray("1"));
        QCOMPARE(visited->topLevelItemCount(), 0);
        QCOMPARE(refreshed, 1);

        busy = true;
        tour.redo();
        QCOMPARE(visited->topLevelItemCount(), 0);
        busy = false;
        tour.redo();
        QCOMPARE(visited->entryAt(0).tid, QByteArray("1"));
        QCOMPARE(refreshed, 2);
    }
};

QTEST_MAIN(TourBusyTest)
#include "tour_busy_test.moc"
