#include "platform/browser/embeddedwb.h"
#include "tests/support/windowtest.h"
#include "window/subwindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

using namespace pevo;
using namespace pevo::test;

namespace {

int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
}

} // namespace

// The window on Wayland, under weston's headless backend
// (tests/desktop/westonsession.sh): it opens there, a login typed in
// reaches the own mini-homepage, and the page is drawn.
class WaylandTest : public WindowTest {
    Q_OBJECT

private slots:
    void aTypedLoginReachesTheOwnMiniHomepage()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        TForm1 &form = *app->form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.windowHandle()->isExposed());

        QTest::keyClicks(form.txtLogin, QStringLiteral("tester@pevo.test"));
        QTest::keyClicks(form.txtPasswd, QStringLiteral("test1234"));
        QCOMPARE(form.txtLogin->text(), QStringLiteral("tester@pevo.test"));
        const qsizetype mark = service->mark();
        QTest::mouseClick(form.btnLogin, Qt::LeftButton);
        QVERIFY(
            waitUntil([&] { return form.btnLogin->text() == QStringLiteral("로그아웃"); }, 30000));
        QVERIFY2(app->errors.isEmpty(), qPrintable(app->errors.join(u'\n')));
        QCOMPARE(form.flow().MyUserId(), QByteArray("11111111"));
        PEVO_TRY_COMPARE(countRequests(QStringLiteral("/pims/main/pims_main.asp"),
                             QStringLiteral("tid=11111111&urlstr=&urlstrsub="), mark),
            1, 20000);
        QVERIFY(waitForPage(form));
        QVERIFY(form.EmbeddedWB1->LocationURL().contains(QStringLiteral("tid=11111111")));
        // The engine draws there too: the page's controls show in the browser.
        QVERIFY(waitUntil(
            [&] { return inkedPixels(form.EmbeddedWB1->grab().toImage()) > 500; }, 20000));
    }

    // The compositor places windows itself; the pop-up opens all the same,
    // as the main window's transient, and shows its page.
    void aPopUpOpensInItsWindow()
    {
        TForm1 &form = *app->form;
        form.VisitPerson("22222222");
        QVERIFY(waitForPage(form));
        QVERIFY(clickInPage(*form.EmbeddedWB1, QStringLiteral("popup")));
        PEVO_TRY_COMPARE(form.findChildren<TForm2 *>().size(), 1, 20000);
        TForm2 *popup = form.findChildren<TForm2 *>().first();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QCOMPARE(popup->windowHandle()->transientParent(), form.windowHandle());
        PEVO_TRY_VERIFY(
            popup->EmbeddedWB1->LocationURL().contains(QStringLiteral("pims_popup.asp")), 20000);
        PEVO_TRY_VERIFY(popup->EmbeddedWB1->ReadyState() == EmbeddedWB::READYSTATE_COMPLETE, 20000);
        QVERIFY2(app->errors.isEmpty(), qPrintable(app->errors.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    // Qt 6.4's Wayland input context dereferences the input device of a key
    // event, which the test's synthetic events lack (a segmentation fault in
    // QWaylandInputDevice::textInput); keys from the compositor's seat have
    // one. Without an input method the keys take the same path otherwise.
    qputenv("QT_IM_MODULE", "none");
    useNestableEventDispatcher();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WaylandTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "wayland_test.moc"
