#include "lists/listmenus.h"

#include <QAction>
#include <QMenu>
#include <QTest>

class ListMenusTest : public QObject {
    Q_OBJECT

private slots:
    // The window finds the entries by these names and the user sees them in this order.
    void entriesInOrder()
    {
        QWidget owner;
        const pevo::ListMenus menus = pevo::createListMenus(&owner);
        QCOMPARE(owner.findChild<QMenu *>(QStringLiteral("mnuListL")), menus.mnuListL);
        QCOMPARE(owner.findChild<QMenu *>(QStringLiteral("mnuListR")), menus.mnuListR);
        QCOMPARE(menus.mnuListL->actions(), (QList<QAction *> { menus.btnSVisit, menus.btnL2R }));
        QCOMPARE(menus.mnuListR->actions(),
            (QList<QAction *> {
                menus.btnVisitedVisit, menus.btnR2L, menus.N1, menus.btnAllVisit }));
        QVERIFY(menus.N1->isSeparator());

        // Opened only by the lists' handlers: no shortcut of their own, and
        // every entry enabled until a press sets the first one's state.
        for (QMenu *menu : { menus.mnuListL, menus.mnuListR }) {
            for (const QAction *action : menu->actions()) {
                QVERIFY(!action->objectName().isEmpty());
                QVERIFY(action->shortcut().isEmpty());
                QVERIFY(action->isEnabled());
            }
        }
    }
};

QTEST_MAIN(ListMenusTest)
#include "listmenus_test.moc"
