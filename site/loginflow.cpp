#include "site/loginflow.h"

#include "platform/browser/embeddedwb.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "site/addresses.h"
#include "site/friendscan.h"
#include "site/loginmessages.h"
#include "site/loginpage.h"
#include "site/myuserid.h"
#include "site/pagetext.h"
#include "site/textops.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <pevo_config.h>

namespace pevo {
namespace {

qint64 takeMicroseconds(QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1000;
}

} // namespace

// Marks the flow busy with a step for as long as the sequence runs; the
// window shows it and refuses what would start another navigation.
class LoginFlow::Busy {
public:
    Busy(LoginFlow &flow, Step step)
        : m_flow(flow)
    {
        m_flow.m_step = step;
        m_flow.m_host.showBusy(true);
    }
    ~Busy()
    {
        m_flow.m_step = Step::None;
        m_flow.m_host.showBusy(false);
    }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    LoginFlow &m_flow;
};

LoginFlow::LoginFlow(EmbeddedWB &browser, const Endpoints &endpoints, LoginHost &host)
    : m_browser(browser)
    , m_endpoints(endpoints)
    , m_host(host)
    , m_pageTimeoutMs(config::kPageTimeoutSeconds * 1000)
{
}

void LoginFlow::WaitLoading()
{
    QDeadlineTimer deadline(m_pageTimeoutMs);
    // Wakes the wait below when nothing else happens before the limit.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(m_pageTimeoutMs);
    const auto ended = [this] {
        const auto outcome = m_browser.lastNavigation().outcome;
        return m_browser.ReadyState() == EmbeddedWB::READYSTATE_COMPLETE
            || outcome == NavigationResult::Failed || outcome == NavigationResult::Left;
    };
    while (!ended()) {
        if (m_aborted)
            throw Abort();
        if (deadline.hasExpired()) {
            m_browser.Stop();
            throw Error(loginmessages::tooSlow(
                m_browser.lastNavigation().requested, m_pageTimeoutMs / 1000.0));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (m_aborted)
        throw Abort();
}

namespace {

// A navigation that failed or was left for another page ends the step.
void requireLoaded(const NavigationResult &result)
{
    if (result.outcome == NavigationResult::Failed)
        throw Error(loginmessages::cannotOpen(result.requested, result.reason));
    if (result.outcome == NavigationResult::Left)
        throw Error(loginmessages::wentElsewhere(result.shown, result.requested));
}

} // namespace

void LoginFlow::openAndWait(const QByteArray &address)
{
    m_browser.Navigate(cp949::toUnicode(address));
    WaitLoading();
    requireLoaded(m_browser.lastNavigation());
}

void LoginFlow::requireLocation(const QByteArray &address) const
{
    const QString shown = m_browser.LocationURL();
    if (shown != QString::fromUtf8(address))
        throw Error(loginmessages::notTheLoginPage(shown, QString::fromUtf8(address)));
}

bool LoginFlow::isLoginPageAnswer(const QString &location) const
{
    // A refused login comes back as the login page, possibly with a query.
    const QUrl shown(location);
    return m_awaitingAnswer && m_browser.completedLoads() != m_loadsAtSubmit
        && shown.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment)
        == QUrl(QString::fromUtf8(addresses::loginPage(m_endpoints)));
}

void LoginFlow::login()
{
    if (isBusy())
        return;
    Busy busy(*this, Step::LoginPage);
    // Nothing of an earlier login may be saved under this one.
    MyUserId.clear();
    m_listsLoaded = false;
    m_awaitingAnswer = false;
    const QByteArray page = addresses::loginPage(m_endpoints);
    m_browser.Navigate(cp949::toUnicode(page));
    LoginPending = true;
    LoggedIn = false;
    try {
        // Only the waiting is special: Navigate ran before the flags.
        WaitLoading();
        requireLoaded(m_browser.lastNavigation());
        // The stored password goes to the login page and nowhere else.
        requireLocation(page);
        loginpage::tickSafeCheck(m_browser);
        const QByteArray id = text::trimBlanks(m_host.loginId());
        const QByteArray password = text::trimBlanks(m_host.password());
        // What the user typed into the panel is used once, stored or not.
        if (m_host.autoLogin() || (!id.isEmpty() && !password.isEmpty())) {
            loginpage::setField(m_browser, "email", id);
            loginpage::setField(m_browser, "passwd", password);
            m_loadsAtSubmit = m_browser.completedLoads();
            m_awaitingAnswer = true;
            loginpage::submit(m_browser);
        }
    } catch (const Error &) {
        m_awaitingAnswer = false;
        m_host.showLoginPanel(true);
        m_host.allowRandomVisit(false);
        throw;
    }
    m_host.showLoginPanel(false);
}

void LoginFlow::documentComplete()
{
    if (!LoginPending || isBusy())
        return;
    const QString location = m_browser.LocationURL();
    if (isLoginPageAnswer(location)) {
        // Still pending: a login made by hand in the page is recognised later.
        m_awaitingAnswer = false;
        m_host.forgetPassword();
        m_host.showLoginPanel(true);
        throw Error(loginmessages::loginFailed());
    }
    if (location != QString::fromUtf8(addresses::portalMain(m_endpoints)))
        return;
    m_awaitingAnswer = false;
    LoginPending = false;
    LoggedIn = true;
    QStringList notes;
    {
        Busy busy(*this, Step::UserIdPage);
        m_timings = {};
        QElapsedTimer whole;
        whole.start();
        try {
            QElapsedTimer idPage;
            idPage.start();
            const QByteArray idAddress = addresses::userIdPage(m_endpoints);
            openAndWait(idAddress);
            m_timings.userIdPageLoad = takeMicroseconds(idPage);
            const QByteArray text = pageText(m_browser);
            if (!hasMyUserId(text))
                throw Error(loginmessages::noUserId(QUrl(QString::fromUtf8(idAddress))));
            MyUserId = extractMyUserId(text);
            notes = loadLists();
        } catch (const Error &) {
            failToLoggedOut();
            throw;
        }
        m_host.refreshCounters();
        m_host.allowRandomVisit(true);
        m_host.showLoggedIn(true);
        m_browser.Navigate(cp949::toUnicode(addresses::miniHome(m_endpoints, MyUserId)));
        m_timings.whole = takeMicroseconds(whole);
    }
    // Told once the window shows the login done.
    for (const QString &note : std::as_const(notes))
        m_host.tell(note);
}

QStringList LoginFlow::loadLists()
{
    m_keptRows = 0;
    m_pageListedNone = false;
    if (!m_host.keepsVisits() || !text::isTid(MyUserId) || !m_host.keptListsExist(MyUserId)) {
        const QList<FriendEntry> friends = readFriendPage();
        QElapsedTimer timer;
        timer.start();
        m_host.showFriends(friends);
        m_timings.listFill = takeMicroseconds(timer);
        m_pageListedNone = friends.isEmpty();
        m_listsLoaded = true;
        return {};
    }
    QStringList notes = loadKeptLists();
    m_keptRows = m_host.rowCount(KeptList::Friends) + m_host.rowCount(KeptList::Visited);
    // What the files gave is the user's own: kept even if the page fails.
    m_listsLoaded = true;
    try {
        // The service has the last word on who the friends are.
        const QList<FriendEntry> friends = readFriendPage();
        QElapsedTimer timer;
        timer.start();
        m_host.mergeFriends(mergeFriendPage(
            m_host.tids(KeptList::Friends), m_host.tids(KeptList::Visited), friends));
        m_timings.listFill = takeMicroseconds(timer);
        m_pageListedNone = friends.isEmpty();
    } catch (const Error &error) {
        notes.append(loginmessages::friendsNotUpdated(error.message()));
    }
    return notes;
}

QStringList LoginFlow::loadKeptLists()
{
    QStringList notes;
    for (const KeptList list : { KeptList::Friends, KeptList::Visited }) {
        try {
            m_host.loadKeptList(list, MyUserId);
        } catch (const Error &unreadable) {
            // Set aside, so that it neither fails every later login nor is
            // written over before the user has looked at it.
            QString problem = unreadable.message();
            QString movedTo;
            try {
                movedTo = m_host.setKeptListAside(list, MyUserId);
            } catch (const Error &notMoved) {
                problem += QLatin1Char('\n') + notMoved.message();
            }
            notes.append(loginmessages::keptListUnreadable(
                m_host.keptListFile(list, MyUserId), problem, movedTo));
        }
    }
    return notes;
}

QList<FriendEntry> LoginFlow::readFriendPage()
{
    m_step = Step::FriendPage;
    QElapsedTimer timer;
    timer.start();
    const QByteArray address = addresses::friendPage(m_endpoints, MyUserId);
    openAndWait(address);
    m_timings.friendPageLoad = takeMicroseconds(timer);
    timer.start();
    const QByteArray page = pageText(m_browser);
    m_timings.pageText = takeMicroseconds(timer);
    if (!isFriendPage(page))
        throw Error(loginmessages::notTheFriendPage(QUrl(cp949::toUnicode(address))));
    timer.start();
    QList<FriendEntry> friends = scanFriendPage(page);
    m_timings.scan = takeMicroseconds(timer);
    return friends;
}

void LoginFlow::failToLoggedOut()
{
    // Whatever this login put into the lists goes; the files stay as they were.
    LoginPending = false;
    LoggedIn = false;
    m_listsLoaded = false;
    m_host.clearLists();
    m_host.refreshCounters();
    m_host.allowRandomVisit(false);
    m_host.showLoggedIn(false);
    m_host.showLoginPanel(true);
}

bool LoginFlow::shouldSaveLists() const
{
    if (!LoggedIn || !m_listsLoaded || !m_host.keepsVisits() || !text::isTid(MyUserId))
        return false;
    // Kept friends are never written away unless the service listed none.
    const bool empty
        = m_host.rowCount(KeptList::Friends) == 0 && m_host.rowCount(KeptList::Visited) == 0;
    return !empty || m_keptRows == 0 || m_pageListedNone;
}

void LoginFlow::saveLists()
{
    if (shouldSaveLists())
        m_host.saveKeptLists(MyUserId);
}

void LoginFlow::logout()
{
    if (isBusy())
        return;
    Busy busy(*this, Step::LogoutPage);
    // A failed save leaves the user logged in with the lists whole.
    saveLists();
    m_host.clearLists();
    m_listsLoaded = false;
    // The window shows what it holds: nothing to count, nobody to visit.
    m_host.refreshCounters();
    m_host.allowRandomVisit(false);
    try {
        openAndWait(addresses::logoutPage(m_endpoints));
    } catch (const Error &) {
        // The lists are saved and emptied: the window is logged out either way.
        LoggedIn = false;
        m_host.showLoggedIn(false);
        m_host.showLoginPanel(true);
        throw;
    }
    LoggedIn = false;
    m_host.showLoggedIn(false);
    m_host.showLoginPanel(true);
}

} // namespace pevo
