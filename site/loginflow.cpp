#include "site/loginflow.h"

#include "platform/browser/embeddedwb.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "site/addresses.h"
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
            throw Error(QStringLiteral("%1 did not finish loading within %2 seconds")
                            .arg(m_browser.lastNavigation().requested.toString())
                            .arg(m_pageTimeoutMs / 1000.0));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (m_aborted)
        throw Abort();
}

void LoginFlow::openAndWait(const QByteArray &address)
{
    m_browser.Navigate(cp949::toUnicode(address));
    WaitLoading();
    const NavigationResult &result = m_browser.lastNavigation();
    if (result.outcome == NavigationResult::Failed)
        throw Error(
            QStringLiteral("Cannot open %1: %2").arg(result.requested.toString(), result.reason));
    if (result.outcome == NavigationResult::Left)
        throw Error(QStringLiteral("The browser went to %1 before %2 was loaded")
                        .arg(result.shown.toString(), result.requested.toString()));
}

void LoginFlow::requireLocation(const QByteArray &address) const
{
    const QString shown = m_browser.LocationURL();
    if (shown != QString::fromUtf8(address))
        throw Error(QStringLiteral("The browser shows %1 instead of the login page %2; "
                                   "nothing was filled in")
                        .arg(shown, QString::fromUtf8(address)));
}

void LoginFlow::login()
{
    if (isBusy())
        return;
    Busy busy(*this, Step::LoginPage);
    // Nothing of an earlier login may be saved under this one.
    MyUserId.clear();
    m_listsLoaded = false;
    const QByteArray page = addresses::loginPage(m_endpoints);
    m_browser.Navigate(cp949::toUnicode(page));
    LoginPending = true;
    LoggedIn = false;
    try {
        // Only the waiting is special: Navigate ran before the flags.
        WaitLoading();
        const NavigationResult &result = m_browser.lastNavigation();
        if (result.outcome == NavigationResult::Failed)
            throw Error(QStringLiteral("Cannot open %1: %2")
                            .arg(result.requested.toString(), result.reason));
        // The stored password goes to the login page and nowhere else.
        requireLocation(page);
        loginpage::tickSafeCheck(m_browser);
        if (m_host.autoLogin()) {
            loginpage::setField(m_browser, "email", text::trimBlanks(m_host.loginId()));
            loginpage::setField(m_browser, "passwd", text::trimBlanks(m_host.password()));
            loginpage::submit(m_browser);
        }
    } catch (const Error &) {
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
    if (m_browser.LocationURL() != QString::fromUtf8(addresses::portalMain(m_endpoints)))
        return;
    LoginPending = false;
    LoggedIn = true;
    Busy busy(*this, Step::UserIdPage);
    m_timings = {};
    QElapsedTimer whole;
    whole.start();
    try {
        QElapsedTimer idPage;
        idPage.start();
        openAndWait(addresses::userIdPage(m_endpoints));
        m_timings.userIdPageLoad = takeMicroseconds(idPage);
        MyUserId = extractMyUserId(pageText(m_browser));
        loadLists();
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

void LoginFlow::loadLists()
{
    if (m_host.keepsVisits() && text::isTid(MyUserId) && m_host.keptListsExist(MyUserId)) {
        m_host.loadKeptLists(MyUserId);
    } else {
        m_step = Step::FriendPage;
        QElapsedTimer timer;
        timer.start();
        openAndWait(addresses::friendPage(m_endpoints, MyUserId));
        m_timings.friendPageLoad = takeMicroseconds(timer);
        timer.start();
        const QByteArray page = pageText(m_browser);
        m_timings.pageText = takeMicroseconds(timer);
        timer.start();
        const QList<FriendEntry> friends = scanFriendPage(page);
        m_timings.scan = takeMicroseconds(timer);
        timer.start();
        m_host.showFriends(friends);
        m_timings.listFill = takeMicroseconds(timer);
    }
    m_listsLoaded = true;
}

void LoginFlow::failToLoggedOut()
{
    // Whatever this login put into the lists goes; the files stay as they were.
    LoginPending = false;
    LoggedIn = false;
    m_listsLoaded = false;
    m_host.clearLists();
    m_host.allowRandomVisit(false);
    m_host.showLoggedIn(false);
    m_host.showLoginPanel(true);
}

bool LoginFlow::shouldSaveLists() const
{
    return LoggedIn && m_listsLoaded && m_host.keepsVisits() && text::isTid(MyUserId);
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
