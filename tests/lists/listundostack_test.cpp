#include "lists/listmenus.h"
#include "lists/listundostack.h"
#include "lists/listview.h"
#include "lists/visitlists.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace pevo;

// Undo and redo while a login or logout waits for its page: the lists are
// about to be replaced, so the keys do nothing then.
class ListUndoStackTest : public QObject {
    Q_OBJECT

private slots:
    void undoAndRedoWaitWhileBlocked()
    {
        QWidget window;
        auto *friends = new ListView(&window);
        auto *visited = new ListView(&window);
        VisitLists lists(
            friends, visited, new QLabel(&window), new QLabel(&window), createListMenus(&window));
        friends->addFriends({ { "a", "1" }, { "b", "2" } });
        bool blocked = false;
        ListUndoStack undo(lists, [&] { return blocked; });
        QSignalSpy changed(&undo, &ListUndoStack::changed);

        undo.change(ListChangeKind::MenuMove, [&] { lists.ListChange(0, "L2R"); });
        QCOMPARE(undo.stack().count(), 1);
        QCOMPARE(changed.count(), 1);

        blocked = true;
        undo.undo();
        QCOMPARE(visited->topLevelItemCount(), 1);
        QCOMPARE(changed.count(), 1);

        blocked = false;
        undo.undo();
        QCOMPARE(friends->entryAt(0).tid, QByteArray("1"));
        QCOMPARE(visited->topLevelItemCount(), 0);
        QCOMPARE(changed.count(), 2);

        blocked = true;
        undo.redo();
        QCOMPARE(visited->topLevelItemCount(), 0);
        blocked = false;
        undo.redo();
        QCOMPARE(visited->entryAt(0).tid, QByteArray("1"));
        QCOMPARE(changed.count(), 3);
    }

    // A handler that fails part way keeps what it moved as one step.
    void aFailingChangeKeepsWhatItMoved()
    {
        QWidget window;
        auto *friends = new ListView(&window);
        auto *visited = new ListView(&window);
        VisitLists lists(
            friends, visited, new QLabel(&window), new QLabel(&window), createListMenus(&window));
        friends->addFriends({ { "a", "1" }, { "b", "2" } });
        ListUndoStack undo(lists, [] { return false; });
        bool thrown = false;
        try {
            undo.change(ListChangeKind::MenuMove, [&] {
                lists.ListChange(1, "L2R");
                throw std::runtime_error("page refused");
            });
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(undo.stack().count(), 1);
        undo.undo();
        QCOMPARE(friends->topLevelItemCount(), 2);
        QCOMPARE(friends->entryAt(1).tid, QByteArray("2"));
    }
};

QTEST_MAIN(ListUndoStackTest)
#include "listundostack_test.moc"
