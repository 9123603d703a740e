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

        const QList<QPair<QAction *, QString>> entries {
            { menus.btnSVisit, QStringLiteral("btnSVisit|방문한 일촌 안 넘기고 방문하기") },
            { menus.btnL2R, QStringLiteral("btnL2R|방문하지 않고 방문한 일촌 이동 \u2192") },
            { menus.btnVisitedVisit, QStringLiteral("btnVisitedVisit|방문하기") },
            { menus.btnR2L, QStringLiteral("btnR2L|\u2190 선택 일촌 이동") },
            { menus.N1, QStringLiteral("N1|") },
            { menus.btnAllVisit, QStringLiteral("btnAllVisit|\u2190 모두 일촌 목록으로") },
        };
        for (const auto &[action, expected] : entries) {
            QCOMPARE(action->objectName() + '|' + action->text(), expected);
            QVERIFY(action->shortcut().isEmpty());
            QVERIFY(action->isEnabled());
        }
    }
};

QTEST_MAIN(ListMenusTest)
#include "listmenus_test.moc"
