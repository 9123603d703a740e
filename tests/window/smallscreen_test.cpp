#include "lists/listview.h"
#include "platform/browser/embeddedwb.h"
#include "tests/support/windowtest.h"
#include "window/layoutrule.h"
#include "window/roundstrip.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace pevo;
using namespace pevo::test;

// Run on a screen of 853 x 683, what 1280 x 1024 gives at 150 % scaling:
// too small for the window at its design size.
class SmallScreenTest : public WindowTest {
    Q_OBJECT

    void verifyWhollyOnTheScreenAndLaidOut(TForm1 &form)
    {
        const QRect screen = form.screen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(853, 683));
        QVERIFY(form.frameGeometry() != form.geometry());
        QCOMPARE(form.frameGeometry(), screen);
        // The window may not be made larger than the screen by its minimum.
        QCOMPARE(form.minimumSize(), form.size());
        QVERIFY(form.width() < kDesignInsideSize.width());
        QVERIFY(form.height() < kDesignInsideSize.height());

        // The strips below the browser keep their heights; the browser gets the rest.
        QCOMPARE(form.EmbeddedWB1->geometry(),
            QRect(0, 0, form.width(), form.height() - kStripBelowBrowser - kRoundStripHeight));
        for (QWidget *control :
            std::initializer_list<QWidget *> { form.ListView1, form.ListView2, form.Panel1,
                form.Panel2, form.lblPer, form.lblVistPer, form.Button1, form.strip }) {
            QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
        }
        QCOMPARE(form.ListView1->y(), form.EmbeddedWB1->height() + 5);
        QCOMPARE(form.Button1->geometry().right(), form.width() - 21);
    }

private slots:
    void theWindowFitsTheScreen() { verifyWhollyOnTheScreenAndLaidOut(*app->form); }

    void aKeptWindowLargerThanTheScreenIsMadeToFit()
    {
        QVERIFY(app->close());
        QVERIFY(writeFile(app->path(QStringLiteral("peVO.ini")),
            "[PEvo.window]\r\nGeometry=100,80,1600,1000\r\nMaximized=0\r\n"));
        TForm1 &form = app->open();
        QVERIFY(waitForPage(form));
        verifyWhollyOnTheScreenAndLaidOut(form);
    }
};

PEVO_WEBENGINE_TEST_MAIN(SmallScreenTest)
#include "smallscreen_test.moc"
