#pragma once

#include "tests/support/apptest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

// Logging in from the window tests, the way the user does.
namespace pevo::test {

inline const QString kLoginCaption = QStringLiteral("로그인");
inline const QString kLogoutCaption = QStringLiteral("로그아웃");
inline const QString kTesterId = QStringLiteral("tester@pevo.test");
inline const QString kTesterPassword = QStringLiteral("test1234");

// Types the ID and password into the panel's fields, key by key: a password
// the program merely set there is not one the user gave.
inline void typeIntoPanel(TForm1 &form, const QString &id, const QString &password)
{
    form.txtLogin->clear();
    QTest::keyClicks(form.txtLogin, id);
    form.txtPasswd->clear();
    QTest::keyClicks(form.txtPasswd, password);
}

// Waits until the window shows the login done, or until an error is
// reported (when the harness is given); true when logged in.
inline bool waitLoggedIn(TForm1 &form, const AppHarness *app = nullptr, int timeoutMs = 30000)
{
    waitUntil(
        [&] { return form.btnLogin->text() == kLogoutCaption || (app && !app->errors.isEmpty()); },
        timeoutMs);
    // A problem told after the login is done arrives after the caption.
    waitUntil([&] { return !form.flow().isBusy(); }, timeoutMs);
    return form.btnLogin->text() == kLogoutCaption;
}

// Types the credentials and sets automatic login, ready for "로그인".
inline void fillPanel(TForm1 &form, bool autoLogin = true, const QString &id = kTesterId,
    const QString &password = kTesterPassword)
{
    typeIntoPanel(form, id, password);
    form.chkAutoLogin->setChecked(autoLogin);
}

// Types the credentials, sets automatic login and presses "로그인".
inline void startLogin(TForm1 &form, bool autoLogin = true, const QString &id = kTesterId,
    const QString &password = kTesterPassword)
{
    fillPanel(form, autoLogin, id, password);
    form.btnLogin->click();
}

// The whole login, to the own mini-homepage shown; true when it ended
// logged in.
inline bool logIn(AppHarness &app, bool autoLogin = true, const QString &id = kTesterId,
    const QString &password = kTesterPassword)
{
    startLogin(*app.form, autoLogin, id, password);
    return waitLoggedIn(*app.form, &app) && waitForPage(*app.form);
}

} // namespace pevo::test
