#include "app/eventdispatcher.h"
#include "window/subwindow.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWebEngineProfile>

using namespace pevo;

// Where a pop-up window opens, on the test's 1280 x 1024 screen.
class SubWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensOverItsOwner_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QRect>("expected"); // the pop-up's frame, here its inside
        QTest::newRow("owner in the middle")
            << QRect(200, 150, 800, 600) << QRect(378, 296, 443, 307);
        QTest::newRow("owner small, at the top left")
            << QRect(0, 0, 200, 100) << QRect(0, 0, 443, 307);
        QTest::newRow("owner past the bottom right")
            << QRect(1100, 900, 800, 600) << QRect(837, 717, 443, 307);
    }

    void opensOverItsOwner()
    {
        QFETCH(QRect, owner);
        QFETCH(QRect, expected);
        QWidget main;
        main.setGeometry(owner);
        QWebEngineProfile profile;
        const TForm2 popup(&profile, &main);
        QCOMPARE(popup.frameGeometry(), expected);
        QVERIFY(
            QGuiApplication::primaryScreen()->availableGeometry().contains(popup.frameGeometry()));
    }
};

int main(int argc, char **argv)
{
    useNestableEventDispatcher();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SubWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "subwindow_test.moc"
