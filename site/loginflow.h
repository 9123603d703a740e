#pragma once

#include "site/endpoints.h"
#include "site/friendmerge.h"
#include "site/friendscan.h"
#include "site/logintimings.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace pevo {

class EmbeddedWB;

// What the login flow needs of the window: the login fields, the lists and
// the list files, and a way to show where the flow stands. The flow decides;
// the window shows.
class LoginHost {
public:
    enum class KeptList { Friends, Visited };

    virtual ~LoginHost() = default;

    virtual QByteArray loginId() const = 0;
    virtual QByteArray password() const = 0;
    virtual bool autoLogin() const = 0;
    // "방문 기록 저장": the lists are kept in list files.
    virtual bool keepsVisits() const = 0;

    virtual bool keptListsExist(const QByteArray &userId) const = 0;
    virtual QString keptListFile(KeptList list, const QByteArray &userId) const = 0;
    // Reads one list from the user's file and lays it out where the window
    // shows its lists. On failure the list holds no rows and pevo::Error is
    // raised.
    virtual void loadKeptList(KeptList list, const QByteArray &userId) = 0;
    // Moves the list's unreadable file aside, never over another file, and
    // returns where it went; empty when there was no file. Raises
    // pevo::Error when it cannot.
    virtual QString setKeptListAside(KeptList list, const QByteArray &userId) = 0;
    // Writes the friend list and the visited list to the user's files.
    virtual void saveKeptLists(const QByteArray &userId) = 0;
    virtual QList<QByteArray> tids(KeptList list) const = 0;
    virtual int rowCount(KeptList list) const = 0;
    // Empties the friend list and puts the friends into it, in this order.
    virtual void showFriends(const QList<FriendEntry> &friends) = 0;
    // Removes the rows of friends who left and appends those who joined.
    virtual void mergeFriends(const FriendMerge &merge) = 0;
    virtual void clearLists() = 0;
    virtual void refreshCounters() = 0;

    virtual void showLoginPanel(bool shown) = 0;
    // Empties the password field: a password the service refused is never kept.
    virtual void forgetPassword() = 0;
    // The login button's caption: "로그아웃" when true, else "로그인".
    virtual void showLoggedIn(bool loggedIn) = 0;
    virtual void allowRandomVisit(bool allowed) = 0;
    // While busy, nothing may start another navigation or sequence.
    virtual void showBusy(bool busy) = 0;
    // Tells the user of something that went wrong without ending the login.
    virtual void tell(const QString &message) = 0;
};

// The login, the loading of the lists and the logout, one at a time. Each
// waits for the pages it opens; every way out of a wait (the page done,
// failed, left for another, too slow, the window closed) ends in a state the
// window can show: logged out, login pending or logged in with the lists
// that were loaded. A failure is raised as pevo::Error after the state is
// made whole again; a closed window ends a wait with pevo::Abort.
class LoginFlow {
public:
    enum class Step { None, LoginPage, UserIdPage, FriendPage, LogoutPage };

    LoginFlow(EmbeddedWB &browser, const Endpoints &endpoints, LoginHost &host);

    bool LoginPending = false;
    bool LoggedIn = false;
    QByteArray MyUserId;

    // The login button's sequences and the browser's document-complete
    // event; each does nothing while another one waits.
    void login();
    void logout();
    void documentComplete();

    // Waits, serving events, until the browser's page is complete, failed or
    // left. Raises pevo::Error when the time limit passes (the page is
    // stopped) and pevo::Abort once the window has closed.
    void WaitLoading();
    // Ends every wait, now and later: the window has closed.
    void abort() { m_aborted = true; }
    void setPageTimeout(int milliseconds) { m_pageTimeoutMs = milliseconds; }

    bool isBusy() const { return m_step != Step::None; }
    Step step() const { return m_step; }
    // This login filled the lists, and no logout has emptied them since.
    bool listsLoaded() const { return m_listsLoaded; }
    // The lists are saved at a logout or close only when they hold what was
    // loaded, for a user whose id can name a file.
    bool shouldSaveLists() const;
    void saveLists();
    const LoginTimings &timings() const { return m_timings; }

private:
    class Busy;
    using KeptList = LoginHost::KeptList;

    // Fills the lists; returns what the user should be told of problems
    // that did not stop the login.
    QStringList loadLists();
    QStringList loadKeptLists();
    QList<FriendEntry> readFriendPage();
    void openAndWait(const QByteArray &address);
    void requireLocation(const QByteArray &address) const;
    bool isLoginPageAnswer(const QString &location) const;
    void failToLoggedOut();

    EmbeddedWB &m_browser;
    Endpoints m_endpoints;
    LoginHost &m_host;
    Step m_step = Step::None;
    bool m_listsLoaded = false;
    // Rows the list files gave at this login, and whether the friend page
    // read in it listed nobody: an empty pair is written over kept lists
    // only then.
    int m_keptRows = 0;
    bool m_pageListedNone = false;
    // The login page was submitted and its answer has not come yet.
    bool m_awaitingAnswer = false;
    int m_loadsAtSubmit = 0;
    bool m_aborted = false;
    int m_pageTimeoutMs;
    LoginTimings m_timings;
};

} // namespace pevo
