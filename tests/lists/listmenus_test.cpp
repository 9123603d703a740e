#include "lists/listmenus.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <algorithm>

namespace {

// How many pixel columns text leaves ink in, drawn black on white in font.
int inkWidth(const QFont &font, const QString &text)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(8, 24, text);
    painter.end();
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < left ? 0 : right - left + 1;
}

} // namespace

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

    void arrowsAreDrawnAsArrows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("arrow");
        QTest::newRow("to the visited list") << "btnL2R"
                                             << "→";
        QTest::newRow("back to the friend list") << "btnR2L"
                                                 << "←";
        QTest::newRow("all back") << "btnAllVisit"
                                  << "←";
    }

    // In the window's font, where the Hangul fonts' arrows are dots.
    void arrowsAreDrawnAsArrows()
    {
        QFETCH(QString, entry);
        QFETCH(QString, arrow);
        QFont windowFont;
        windowFont.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("NanumGothic") });
        windowFont.setPixelSize(11);
        windowFont.setHintingPreference(QFont::PreferFullHinting);
        const QFont saved = QApplication::font();
        QApplication::setFont(windowFont);
        QWidget owner;
        pevo::createListMenus(&owner);
        QApplication::setFont(saved);

        const QAction *action = owner.findChild<QAction *>(entry);
        QVERIFY(action);
        QVERIFY(action->text().contains(arrow));
        // What the menu draws the entry with.
        const QMenu *menu = qobject_cast<QMenu *>(action->parent());
        const QFont drawn = action->font().resolve(menu->font());
        QCOMPARE(drawn.pixelSize(), 11);
        QVERIFY2(inkWidth(drawn, arrow) >= 7, qPrintable(QString::number(inkWidth(drawn, arrow))));
        // The Hangul around it stays as wide as in the window's font.
        QVERIFY(inkWidth(drawn, QStringLiteral("일촌")) >= 15);
    }
};

QTEST_MAIN(ListMenusTest)
#include "listmenus_test.moc"
