/*
 * Checks what outlives a window: the settings in peVO.ini and the friend and visited lists in the
 * two .dat files. A test typically prepares the settings file, opens a window through the harness,
 * drives it through login, logout or close, and then reads the files or opens a second window on
 * them. The harness collects the error messages, and the service's request log shows whether a
 * list came from the network or from disk.
 */
#include "lists/listview.h"
#include "lists/visitlists.h"
#include "platform/browser/embeddedwb.h"
#include "storage/scrambler.h"
#include "tests/support/windowtest.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace pevo;
using namespace pevo::test;

namespace {

const QString kLogout = QStringLiteral("로그아웃");

// The settings file holds the id and password in this form, so a test that writes the file itself
// has to scramble them for the window to show the plain text.
QByteArray scrambled(const QByteArray &plain)
{
    return UEncrypt::EncryptText(plain, pevo::config::kScrambleKey);
}

} // namespace

class PersistenceTest : public WindowTest {
    Q_OBJECT

    QString ini() const { return app->path(QStringLiteral("peVO.ini")); }

    // Works on the window held by app->form. The wait ends on success or on any reported error,
    // and only success returns true. An error left from an earlier step would end the wait at
    // once, so callers start with app->errors empty.
    bool login()
    {
        TForm1 &form = *app->form;
        form.txtLogin->setText(QStringLiteral("tester@pevo.test"));
        form.txtPasswd->setText(QStringLiteral("test1234"));
        form.chkAutoLogin->setChecked(true);
        form.btnLogin->click();
        return waitUntil([&] { return form.btnLogin->text() == kLogout || !app->errors.isEmpty(); },
                   30000)
            && form.btnLogin->text() == kLogout;
    }

    // Looks only at requests made after the mark. A request for the same path without a query does
    // not count as fetching the friend list.
    bool friendPageRequestedSince(qsizetype mark) const
    {
        for (const ServedRequest &r : service->requestsSince(mark))
            if (r.path == QStringLiteral("/pims/main/pims_main_onedeg.asp") && !r.query.isEmpty())
                return true;
        return false;
    }

private slots:
    // Each test writes its settings file before it opens the window.
    void init()
    {
        // Destroys the old harness before the new one is built; the assignment alone would
        // construct the new one while the old still existed.
        app.reset();
        app = std::make_unique<AppHarness>(service->endpoints());
    }

    void firstStartAndCloseWriteTheDefaults()
    {
        TForm1 &form = app->open();
        QVERIFY(!form.chkVisited->isChecked());
        QVERIFY(!form.chkAutoLogin->isChecked());
        QVERIFY(form.chkAutoLogin->isEnabled());
        QVERIFY(form.chkSaveID->isEnabled());
        QVERIFY(form.txtLogin->text().isEmpty());
        QVERIFY(app->close());
        const QByteArray written = readFile(ini());
        QVERIFY(written.contains("[peVO]"));
        QVERIFY(written.contains("saveDAT=0"));
        QVERIFY(written.contains("AutoLogin=0"));
        // An empty LoginID may be followed by another line or be the last thing in the file, so
        // both endings are accepted.
        QVERIFY(written.contains("LoginID=\r\n") || written.endsWith("LoginID="));
        QVERIFY(!written.contains("PassWD"));
        // The mask 0x0077 covers the read, write and execute bits of group and others, so the file
        // must be open to its owner alone.
        QCOMPARE(QFile::permissions(ini()) & 0x0077, QFileDevice::Permissions());
    }

    void storedAutomaticLoginStartsWithTheInterlock()
    {
        QVERIFY(writeFile(ini(),
            "[peVO]\r\nsaveDAT=1\r\nAutoLogin=1\r\nLoginID=" + scrambled("tester@pevo.test")
                + "\r\nPassWD=" + scrambled("test1234") + "\r\n"));
        TForm1 &form = app->open();
        QVERIFY(form.chkVisited->isChecked());
        QVERIFY(form.chkAutoLogin->isChecked());
        // With automatic login on, the other box is cleared and locked. The next test checks the
        // reverse, where ticking chkSaveID locks chkAutoLogin.
        QVERIFY(!form.chkSaveID->isChecked());
        QVERIFY(!form.chkSaveID->isEnabled());
        QCOMPARE(form.txtLogin->text(), QStringLiteral("tester@pevo.test"));
        QCOMPARE(form.txtPasswd->text(), QStringLiteral("test1234"));
        QVERIFY(app->errors.isEmpty());
    }

    void notKeepingTheIdLeavesTheStoredOne()
    {
        QVERIFY(writeFile(ini(), "[peVO]\r\nLoginID=" + scrambled("old@pevo.test") + "\r\n"));
        TForm1 &form = app->open();
        form.chkSaveID->setChecked(true);
        QVERIFY(!form.chkAutoLogin->isEnabled());
        form.txtLogin->setText(QStringLiteral("new@pevo.test"));
        form.txtPasswd->setText(QStringLiteral("secret"));
        QVERIFY(app->close());
        TForm1 &again = app->open();
        QCOMPARE(again.txtLogin->text(), QStringLiteral("old@pevo.test"));
        // Automatic login was off: no password was stored.
        QVERIFY(!readFile(ini()).contains("PassWD"));
        QVERIFY(again.txtPasswd->text().isEmpty());
    }

    void aDamagedIdIsReportedAndLeavesBothFieldsEmpty()
    {
        // The id is read as pairs of hexadecimal digits, and the first pair, "4G", is not a
        // number. The password is well formed but must stay out of the window too, while the
        // AutoLogin setting still takes effect.
        QVERIFY(writeFile(
            ini(), "[peVO]\r\nAutoLogin=1\r\nLoginID=4G41\r\nPassWD=" + scrambled("pw") + "\r\n"));
        TForm1 &form = app->open();
        QCOMPARE(app->errors, QStringList { QStringLiteral("'$4G' is not a valid integer value") });
        QVERIFY(form.chkAutoLogin->isChecked());
        QVERIFY(form.txtLogin->text().isEmpty());
        QVERIFY(form.txtPasswd->text().isEmpty());
    }

    void aRefusedSettingsWriteKeepsTheWindowOpen()
    {
        TForm1 &form = app->open();
        // Made after the window has opened, so that only the write at closing meets it.
        QVERIFY(QDir().mkdir(ini())); // a directory where the file should be
        QVERIFY(!app->close());
        QVERIFY(form.isVisible());
        QCOMPARE(app->errors.size(), 1);
        QCOMPARE(app->errors[0],
            QStringLiteral("Unable to write to ") + QFileInfo(ini()).absoluteFilePath());
        // Once the obstacle is gone the same window closes normally, so a refused close must leave
        // it in a state where closing can be tried again.
        QVERIFY(QDir().rmdir(ini()));
        QVERIFY(app->close());
    }

    void listsAreSavedAtLogoutAndComeBackAtTheNextLogin()
    {
        QVERIFY(writeFile(ini(), "[peVO]\r\nsaveDAT=1\r\n"));
        TForm1 &form = app->open();
        QVERIFY(waitForPage(form));
        QVERIFY(login());
        const int friends = form.ListView1->topLevelItemCount();
        // Selects the first friend and calls the double-click handler directly. The visit moves
        // that row to ListView2, which is why friends - 1 and 1 are expected after the second
        // login.
        form.ListView1->topLevelItem(0)->setSelected(true);
        form.ListView1DblClick();
        QVERIFY(waitForPage(form));
        form.btnLogin->click(); // log out
        QVERIFY(app->errors.isEmpty());
        QVERIFY(QFile::exists(app->path(QStringLiteral("peVO11111111.dat"))));
        QVERIFY(QFile::exists(app->path(QStringLiteral("peVO11111111_visited.dat"))));
        QCOMPARE(form.ListView1->topLevelItemCount(), 0);

        // Taken after the logout, so only the second login's requests are examined. With no friend
        // page among them, the rows must have come from the saved files.
        const qsizetype mark = service->mark();
        QVERIFY(login());
        QVERIFY(!friendPageRequestedSince(mark));
        QCOMPARE(form.ListView1->topLevelItemCount(), friends - 1);
        QCOMPARE(form.ListView2->topLevelItemCount(), 1);
        QCOMPARE(form.ListView2->topLevelItem(0)->text(1), QStringLiteral("22222222"));
        QCOMPARE(form.ListView2->topLevelItem(0)->text(0), QStringLiteral("가나다(라마바)"));
        QCOMPARE(form.lblVistPer->text(), QStringLiteral("방문한 일촌 목록 : 1"));
        QVERIFY(app->errors.isEmpty());
    }

    void aMissingVisitedListFileStopsTheLoginAfterTheFriendList()
    {
        QVERIFY(writeFile(ini(), "[peVO]\r\nsaveDAT=1\r\n"));
        TForm1 &form = app->open();
        QVERIFY(waitForPage(form));
        QVERIFY(login());
        QVERIFY(app->close()); // closing while logged in saves both lists
        // Only the visited list is removed. The friend list still loads, so the login fails
        // halfway, which is the state the checks below look at.
        QVERIFY(QFile::remove(app->path(QStringLiteral("peVO11111111_visited.dat"))));
        const QByteArray friendFile = readFile(app->path(QStringLiteral("peVO11111111.dat")));

        TForm1 &again = app->open();
        QVERIFY(waitForPage(again));
        QVERIFY(!login());
        QCOMPARE(app->errors.size(), 1);
        QVERIFY2(app->errors[0].startsWith(QStringLiteral("Cannot open file \"")),
            qPrintable(app->errors[0]));
        // The window is logged out again, with nothing half loaded in it, and
        // the friend-list file is as it was.
        QCOMPARE(again.btnLogin->text(), QStringLiteral("로그인"));
        QVERIFY(!again.flow().LoggedIn);
        QVERIFY(!again.flow().listsLoaded());
        QVERIFY(again.Panel1->isVisibleTo(&again));
        QVERIFY(!again.btnRandom->isEnabled());
        QCOMPARE(again.ListView1->topLevelItemCount(), 0);
        QCOMPARE(again.ListView2->topLevelItemCount(), 0);
        // Compares the bytes taken before the failed login, which shows that the emptied list was
        // not saved over the good file.
        QCOMPARE(readFile(app->path(QStringLiteral("peVO11111111.dat"))), friendFile);
    }
};

PEVO_WEBENGINE_TEST_MAIN(PersistenceTest)
#include "persistence_test.moc"
