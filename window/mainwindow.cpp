#include "window/mainwindow.h"

#include "lists/listmenus.h"
#include "lists/listview.h"
#include "lists/visitlists.h"
#include "platform/browser/embeddedwb.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "site/addresses.h"
#include "site/textops.h"
#include "storage/listfile.h"
#include "storage/listfile_names.h"
#include "storage/setaside.h"
#include "storage/settings.h"
#include "window/accessiblenames.h"
#include "window/errorbox.h"
#include "window/findfield.h"
#include "window/keyboard.h"
#include "window/layoutrule.h"
#include "window/listautosave.h"
#include "window/listviewfile.h"
#include "window/pagezoom.h"
#include "window/passwordstyle.h"
#include "window/placement.h"
#include "window/subwindow.h"
#include "window/tour.h"
#include "window/version/fileversion.h"
#include "window/version/versioncaption.h"
#include "window/visitlog.h"
#include "window/windowfont.h"
#include "window/windowicon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace pevo {
namespace {

// Long enough for the engine to send a request on a slow machine; an address
// that sends none (or an engine that is slower still) only shows the window
// this much later.
constexpr int kNoticeRequestWaitMs = 150;

const QString kLoginCaption = QStringLiteral("로그인");
const QString kLogoutCaption = QStringLiteral("로그아웃");
const QString kTooManyScriptDialogs
    = QStringLiteral("이 페이지가 대화 상자를 너무 많이 띄워서 더는 보여 주지 않습니다.");

template <typename W, typename... Args>
W *make(QWidget *parent, const char *name, QRect geometry, Args &&...args)
{
    auto *widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// The labels show plain text; left to guess, a label scans its text for
// markup, and the counters' texts change with every move.
QLabel *makeLabel(QWidget *parent, const char *name, QRect geometry, const QString &text)
{
    auto *label = make<QLabel>(parent, name, geometry);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// Runs action once, when window is first exposed.
void whenFirstExposed(QWindow &window, std::function<void()> action)
{
    class Watch : public QObject {
    public:
        Watch(QWindow &window, std::function<void()> action)
            : QObject(&window)
            , m_action(std::move(action))
        {
            window.installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
                const std::function<void()> action = std::move(m_action);
                deleteLater();
                watched->removeEventFilter(this);
                action();
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<void()> m_action;
    };
    new Watch(window, std::move(action));
}

} // namespace

TForm1::TForm1(const Endpoints &endpoints, QWebEngineProfile *profile,
    std::function<void(const QString &)> reportError)
    : m_endpoints(endpoints)
    , m_profile(profile)
    , m_reportError(std::move(reportError))
    , m_zoom(new PageZoom(this))
{
    if (!m_reportError)
        m_reportError = [this](const QString &message) { showErrorBox(this, message); };
    // The notice page is asked for as soon as the browser exists, and its
    // request is out before the other controls are built; the create
    // handler's later steps wait for the controls they set, and are skipped
    // when an earlier one failed.
    createBrowser();
    const bool noticeOpened = handle([this] { FormCreate(); });
    if (noticeOpened)
        EmbeddedWB1->waitUntilRequested(kNoticeRequestWaitMs);
    createControls();
    connectHandlers();
    setUpKeyboard(*this);
    setUpTourKeys(*this);
    nameControls(*this);
    if (noticeOpened)
        handle([this] { FormCreateSettings(); });
    setWindowIcon(programIcon());
    handle([this] { readWindowState(); });
    placeOnScreen();
    // After the place, which becomes the place it returns to.
    if (m_keptMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

TForm1::~TForm1() = default;

void TForm1::createBrowser()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kApplicationTitle);
    EmbeddedWB1 = make<EmbeddedWB>(this, "EmbeddedWB1", { 0, 0, 936, 542 }, m_profile, kUserAgent);
    m_zoom->follow(EmbeddedWB1);
}

void TForm1::createControls()
{
    setFont(windowFont());
    setMinimumSize(kDesignInsideSize);
    resize(kDesignInsideSize);

    // Counters are as wide as their lists so that longer counts stay visible.
    lblVistPer
        = makeLabel(this, "lblVistPer", { 360, 664, 241, 13 }, QStringLiteral("방문한 일촌 목록"));
    lblPer = makeLabel(this, "lblPer", { 112, 664, 241, 13 }, QStringLiteral("일촌 목록"));
    ListView2 = make<ListView>(this, "ListView2", { 360, 547, 241, 113 });
    ListView2->setTabOrderPlace(1);
    ListView1 = make<ListView>(this, "ListView1", { 112, 547, 241, 113 });
    ListView1->setTabOrderPlace(2);
    ListView1->setHintText(QStringLiteral("더블클릭 하시면 선택하신 일촌 홈페이지로 이동 합니다."));
    // EmbeddedWB1's place in the order, though createBrowser made it first:
    // above the controls before it, below those after it.
    EmbeddedWB1->raise();

    Panel1 = make<QFrame>(this, "Panel1", { 616, 552, 233, 105 });
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label1 = makeLabel(Panel1, "Label1", { 8, 8, 50, 13 }, QStringLiteral("로그인 ID"));
    Label2 = makeLabel(Panel1, "Label2", { 8, 48, 87, 13 }, QStringLiteral("로그인 패스워드"));
    Label3 = makeLabel(Panel1, "Label3", { 8, 88, 220, 13 },
        QStringLiteral("※ 자동 로그인은 암호화되어 저장됩니다."));
    txtLogin = make<QLineEdit>(Panel1, "txtLogin", { 8, 24, 201, 21 });
    txtPasswd = make<QLineEdit>(Panel1, "txtPasswd", { 8, 64, 201, 21 });
    txtPasswd->setEchoMode(QLineEdit::Password);
    txtPasswd->setStyle(new PasswordMaskStyle(QLatin1Char('?'), txtPasswd));

    Panel2 = make<QFrame>(this, "Panel2", { 6, 548, 97, 113 });
    btnRandom
        = make<QPushButton>(Panel2, "btnRandom", { 0, 32, 97, 25 }, QStringLiteral("랜덤일촌"));
    btnRandom->setEnabled(false);
    btnLogin = make<QPushButton>(Panel2, "btnLogin", { 0, 0, 97, 25 }, kLoginCaption);
    chkVisited = make<QCheckBox>(
        Panel2, "chkVisited", { 0, 64, 97, 17 }, QStringLiteral("방문 기록 저장"));
    chkAutoLogin
        = make<QCheckBox>(Panel2, "chkAutoLogin", { 0, 80, 97, 17 }, QStringLiteral("자동 로그인"));
    chkSaveID
        = make<QCheckBox>(Panel2, "chkSaveID", { 0, 96, 97, 17 }, QStringLiteral("ID 저장 안하기"));

    Button1 = make<QPushButton>(
        this, "Button1", { 764, 20, 152, 24 }, QStringLiteral("만든 사람 미니홈피"));
    Button1->raise();

    const ListMenus menus = createListMenus(this);
    mnuListL = menus.mnuListL;
    btnSVisit = menus.btnSVisit;
    btnL2R = menus.btnL2R;
    mnuListR = menus.mnuListR;
    btnVisitedVisit = menus.btnVisitedVisit;
    btnR2L = menus.btnR2L;
    N1 = menus.N1;
    btnAllVisit = menus.btnAllVisit;
    m_lists = std::make_unique<VisitLists>(ListView1, ListView2, lblPer, lblVistPer, menus);
    m_lists->visit = [this](const QByteArray &tid) {
        VisitPerson(tid);
        m_tour->visited(tid);
    };
    m_flow
        = std::make_unique<LoginFlow>(*EmbeddedWB1, m_endpoints, static_cast<LoginHost &>(*this));
    // The history goes beside the list files.
    m_visitLog = std::make_unique<VisitLog>(
        ListView1, ListView2, QDir::currentPath(), [this] { return m_flow->MyUserId; },
        [this](const QString &message) { m_reportError(message); });
    m_findField = new FindField(this);
    m_tour = new Tour(ListView1, ListView2, *m_visitLog, *m_findField,
        { [this] { return m_flow->isBusy(); }, [this] { m_lists->refreshCounters(); } }, this);
    m_autosave = new ListAutosave(
        {
            [this] { return m_flow->shouldSaveLists(); },
            [this] { return m_flow->isBusy(); },
            [this] {
                const QByteArray &id = m_flow->MyUserId;
                const QDir here = QDir::current();
                return listViewPairSaver(*ListView1, here.absoluteFilePath(friendListFileName(id)),
                    *ListView2, here.absoluteFilePath(visitedListFileName(id)));
            },
            [this](const QString &message) { m_reportError(message); },
        },
        this);
    m_autosave->watch(ListView1->model());
    m_autosave->watch(ListView2->model());

    // Tab order: browser, visited list, friend list, login panel, buttons,
    // author-page button.
    QWidget *order[] = { EmbeddedWB1, ListView2, ListView1, txtLogin, txtPasswd, btnRandom,
        btnLogin, chkVisited, chkAutoLogin, chkSaveID, Button1 };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::connectHandlers()
{
    EmbeddedWB1->OnDocumentComplete = [this](EmbeddedWB *, const QString &) {
        handle([this] { EmbeddedWB1DocumentComplete(); });
    };
    EmbeddedWB1->OnNewWindow2 = [this](EmbeddedWB *, EmbeddedWB *&ppDisp, bool &cancel) {
        EmbeddedWB1NewWindow2(ppDisp, cancel);
    };
    EmbeddedWB1->OnTranslateUrl = [this](quint32 dw, const QString &in, QString &out) {
        return EmbeddedWB1TranslateUrl(dw, in, out);
    };
    EmbeddedWB1->OnScriptError
        = [this](EmbeddedWB *, const QString &, const QString &, const QString &, const QString &,
              const QString &, bool &continueScript,
              bool &showDialog) { EmbeddedWB1ScriptError(continueScript, showDialog); };
    EmbeddedWB1->OnScriptDialogsStopped
        = [this](EmbeddedWB *) { m_reportError(kTooManyScriptDialogs); };
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler](auto &&...) { handle(handler); });
    };
    // What opens a page in the browser or moves rows waits while a login,
    // list loading or logout waits for its page.
    const auto whenIdle = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler](auto &&...args) {
            if (!m_flow->isBusy())
                handle([&] { handler(args...); });
        });
    };
    whenIdle(Button1, &QPushButton::clicked, [this](auto &&...) { Button1Click(); });
    on(btnLogin, &QPushButton::clicked, [this] { btnLoginClick(); });
    whenIdle(btnRandom, &QPushButton::clicked, [this](auto &&...) { btnRandomClick(); });
    // Toggled, not clicked: a change made by the program runs the handler too.
    on(chkAutoLogin, &QCheckBox::toggled, [this] { chkAutoLoginClick(); });
    on(chkSaveID, &QCheckBox::toggled, [this] { chkSaveIDClick(); });
    whenIdle(ListView1, &ListView::dblClick, [this] { ListView1DblClick(); });
    whenIdle(ListView2, &ListView::dblClick, [this] { ListView2DblClick(); });
    whenIdle(ListView1, &ListView::mouseDown,
        [this](Qt::MouseButton button, const QPoint &pos) { ListView1MouseDown(button, pos); });
    whenIdle(ListView2, &ListView::mouseDown,
        [this](Qt::MouseButton button, const QPoint &pos) { ListView2MouseDown(button, pos); });
    whenIdle(btnSVisit, &QAction::triggered, [this](auto &&...) { btnSVisitClick(); });
    whenIdle(btnL2R, &QAction::triggered, [this](auto &&...) { btnL2RClick(); });
    whenIdle(btnVisitedVisit, &QAction::triggered, [this](auto &&...) { btnVisitedVisitClick(); });
    whenIdle(btnR2L, &QAction::triggered, [this](auto &&...) { btnR2LClick(); });
    whenIdle(btnAllVisit, &QAction::triggered, [this](auto &&...) { btnAllVisitClick(); });
}

bool TForm1::handle(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const Abort &) {
        return false;
    } catch (const Error &error) {
        m_reportError(error.message());
    } catch (const std::exception &error) {
        m_reportError(QString::fromUtf8(error.what()));
    }
    return false;
}

void TForm1::WaitLoading()
{
    m_flow->WaitLoading();
}

void TForm1::VisitPerson(const QByteArray &tid)
{
    EmbeddedWB1->Navigate(cp949::toUnicode(addresses::miniHome(m_endpoints, tid)));
}

void TForm1::ListChange(int index, const QByteArray &direction)
{
    m_lists->ListChange(index, direction);
}

void TForm1::FormCreate()
{
    setWindowTitle(versionedCaption(GetFileVersionText()));
    EmbeddedWB1->Navigate(cp949::toUnicode(m_endpoints.NoticePageUrl));
}

void TForm1::FormCreateSettings()
{
    m_flow->LoginPending = false;
    IniFile = std::make_unique<pevo::IniFile>(settings::filePath(QDir::currentPath()));
    chkVisited->setChecked(settings::readFlag(*IniFile, settings::kSaveDat));
    chkAutoLogin->setChecked(settings::readFlag(*IniFile, settings::kAutoLogin));
    txtLogin->setText(cp949::toUnicode(settings::readCredential(*IniFile, settings::kLoginId)));
    txtPasswd->setText(cp949::toUnicode(settings::readCredential(*IniFile, settings::kPassWd)));
}

void TForm1::FormCloseQuery(bool &CanClose)
{
    m_flow->saveLists();
    writeSettings();
    CanClose = true;
}

void TForm1::writeSettings()
{
    // The create handler may have ended before it read the settings (a
    // notice address the browser refused): the window then holds defaults,
    // not the user's stored ID and choices, and writing them would replace
    // those. Closes safely and leaves the file as it is.
    if (!IniFile)
        return;
    settings::writeFlag(*IniFile, settings::kSaveDat, chkVisited->isChecked());
    settings::writeFlag(*IniFile, settings::kAutoLogin, chkAutoLogin->isChecked());
    if (!chkSaveID->isChecked())
        settings::writeCredential(
            *IniFile, settings::kLoginId, cp949::fromUnicode(txtLogin->text()));
    if (chkAutoLogin->isChecked())
        settings::writeCredential(
            *IniFile, settings::kPassWd, cp949::fromUnicode(txtPasswd->text()));
}

void TForm1::FormResize()
{
    const Layout layout = layoutFor(size(), ListView1->height());
    EmbeddedWB1->resize(layout.browser);
    ListView1->move(ListView1->x(), layout.listTop);
    ListView2->move(ListView2->x(), layout.listTop);
    Panel1->move(Panel1->x(), layout.panelTop);
    Panel2->move(Panel2->x(), layout.panelTop);
    lblVistPer->move(lblVistPer->x(), layout.counterTop);
    lblPer->move(lblPer->x(), layout.counterTop);
    Button1->move(layout.buttonLeft, Button1->y());
}

void TForm1::EmbeddedWB1NewWindow2(EmbeddedWB *&ppDisp, bool &)
{
    // Whatever goes wrong here stays here: the page simply gets no window.
    // The browser handed back takes the engine's new page (see
    // EmbeddedWB::OnNewWindow2), so LastUrl is not opened in it again.
    try {
        TForm2 *sub = subWindowForNewWindow();
        ppDisp = sub->EmbeddedWB1;
        sub->show();
        sub->raise();
    } catch (...) {
    }
}

TForm2 *TForm1::subWindowForNewWindow()
{
    m_subWindows.removeAll(nullptr);
    if (m_subWindows.size() >= kMaxSubWindows) {
        TForm2 *oldest = m_subWindows.takeFirst();
        m_subWindows.append(oldest);
        return oldest;
    }
    auto *sub = new TForm2(m_profile, this);
    sub->EmbeddedWB1->OnScriptDialogsStopped
        = [this](EmbeddedWB *) { m_reportError(kTooManyScriptDialogs); };
    m_subWindows.append(sub);
    return sub;
}

quint32 TForm1::EmbeddedWB1TranslateUrl(quint32, const QString &pchURLIn, QString &)
{
    LastUrl = cp949::fromUnicode(pchURLIn);
    return 1;
}

void TForm1::EmbeddedWB1ScriptError(bool &ContinueScript, bool &Showdialog)
{
    Showdialog = false;
    ContinueScript = true;
}

void TForm1::Button1Click()
{
    VisitPerson(m_endpoints.AuthorTid);
}

void TForm1::btnLoginClick()
{
    if (btnLogin->text() == kLoginCaption)
        m_flow->login();
    else if (btnLogin->text() == kLogoutCaption)
        m_flow->logout();
}

void TForm1::btnRandomClick()
{
    m_tour->randomVisit([this] { m_lists->randomVisit(); });
}

void TForm1::ListView1DblClick()
{
    m_tour->change(
        ListChangeKind::Visit, Tour::startOf(ListView1), [this] { m_lists->friendDoubleClick(); });
}

void TForm1::ListView1MouseDown(Qt::MouseButton Button, const QPoint &pos)
{
    m_lists->friendMouseDown(Button, pos);
}

void TForm1::ListView2DblClick()
{
    m_tour->change(
        ListChangeKind::Visit, Tour::startOf(ListView2), [this] { m_lists->visitedDoubleClick(); });
}

void TForm1::ListView2MouseDown(Qt::MouseButton Button, const QPoint &pos)
{
    m_lists->visitedMouseDown(Button, pos);
}

void TForm1::btnSVisitClick()
{
    m_tour->change(
        ListChangeKind::Visit, VisitStart::Menu, [this] { m_lists->visitFriendWithoutMoving(); });
}

void TForm1::btnL2RClick()
{
    m_tour->change(
        ListChangeKind::MenuMove, std::nullopt, [this] { m_lists->moveSelectedToVisited(); });
}

void TForm1::btnVisitedVisitClick()
{
    m_tour->change(ListChangeKind::Visit, VisitStart::Menu, [this] { m_lists->visitVisited(); });
}

void TForm1::btnR2LClick()
{
    m_tour->change(ListChangeKind::MenuMove, std::nullopt, [this] { m_lists->moveSelectedBack(); });
}

void TForm1::btnAllVisitClick()
{
    m_tour->change(ListChangeKind::AllBack, std::nullopt, [this] { m_lists->moveAllBack(); });
}

void TForm1::EmbeddedWB1DocumentComplete()
{
    m_flow->documentComplete();
}

QByteArray TForm1::loginId() const
{
    return cp949::fromUnicode(txtLogin->text());
}

QByteArray TForm1::password() const
{
    return cp949::fromUnicode(txtPasswd->text());
}

bool TForm1::autoLogin() const
{
    return chkAutoLogin->isChecked();
}

bool TForm1::keepsVisits() const
{
    return chkVisited->isChecked();
}

bool TForm1::keptListsExist(const QByteArray &userId) const
{
    return ListFileExists(friendListFileName(userId));
}

ListView *TForm1::keptListView(KeptList list) const
{
    return list == KeptList::Friends ? ListView1 : ListView2;
}

QString TForm1::keptListFile(KeptList list, const QByteArray &userId) const
{
    return list == KeptList::Friends ? friendListFileName(userId) : visitedListFileName(userId);
}

void TForm1::loadKeptList(KeptList list, const QByteArray &userId)
{
    ListView *view = keptListView(list);
    try {
        loadListView(*view, keptListFile(list, userId));
    } catch (const Error &) {
        // Rows of a file that cannot be read whole are not the user's list.
        view->clear();
        FormResize();
        throw;
    }
    // The file keeps the place the list had when it was saved; the window
    // decides where its lists go now.
    FormResize();
}

QString TForm1::setKeptListAside(KeptList list, const QByteArray &userId)
{
    return setUnreadableFileAside(keptListFile(list, userId));
}

void TForm1::saveKeptLists(const QByteArray &userId)
{
    m_autosave->finishWriting();
    saveListViewPair(
        *ListView1, friendListFileName(userId), *ListView2, visitedListFileName(userId));
}

QList<QByteArray> TForm1::tids(KeptList list) const
{
    const ListView *view = keptListView(list);
    QList<QByteArray> tids;
    tids.reserve(view->topLevelItemCount());
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        tids.append(VisitLists::readTid(view->topLevelItem(row)));
    return tids;
}

int TForm1::rowCount(KeptList list) const
{
    return keptListView(list)->topLevelItemCount();
}

void TForm1::showFriends(const QList<FriendEntry> &friends)
{
    ListView1->clear();
    ListView1->addFriends(friends);
}

void TForm1::mergeFriends(const FriendMerge &merge)
{
    const auto removeRows = [](ListView *list, const QList<int> &rows) {
        for (auto row = rows.crbegin(); row != rows.crend(); ++row)
            delete list->takeTopLevelItem(*row);
    };
    removeRows(ListView1, merge.friendRowsGone);
    removeRows(ListView2, merge.visitedRowsGone);
    ListView1->addFriends(merge.joined);
}

void TForm1::clearLists()
{
    ListView1->clear();
    ListView2->clear();
}

void TForm1::refreshCounters()
{
    m_lists->refreshCounters();
    // Called once the lists are filled: their rows tell their last visits.
    m_visitLog->showLastVisits();
}

void TForm1::showLoginPanel(bool shown)
{
    Panel1->setVisible(shown);
}

void TForm1::forgetPassword()
{
    txtPasswd->clear();
}

void TForm1::tell(const QString &message)
{
    m_reportError(message);
}

void TForm1::showLoggedIn(bool loggedIn)
{
    btnLogin->setText(loggedIn ? kLogoutCaption : kLoginCaption);
    // The rows the undo stack knows belong to the session that ended.
    m_tour->forget();
}

void TForm1::allowRandomVisit(bool allowed)
{
    m_randomAllowed = allowed;
    if (!m_flow->isBusy())
        btnRandom->setEnabled(allowed);
}

void TForm1::showBusy(bool busy)
{
    btnLogin->setEnabled(!busy);
    btnRandom->setEnabled(!busy && m_randomAllowed);
    Button1->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TForm1::chkAutoLoginClick()
{
    if (chkAutoLogin->isChecked()) {
        chkSaveID->setEnabled(false);
        chkSaveID->setChecked(false);
        Panel1->show();
    } else {
        chkSaveID->setEnabled(true);
    }
}

void TForm1::chkSaveIDClick()
{
    if (chkSaveID->isChecked()) {
        chkAutoLogin->setEnabled(false);
        chkAutoLogin->setChecked(false);
    } else {
        chkAutoLogin->setEnabled(true);
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    bool canClose = false;
    if (!handle([&] { FormCloseQuery(canClose); }) || !canClose) {
        event->ignore();
        return;
    }
    // The window's own state is no reason to keep it open.
    handle([this] { writeWindowState(); });
    m_closed = true;
    m_flow->abort();
    // A page's dialog left open would keep its page, and the program, waiting.
    EmbeddedWB1->endScriptDialogs();
    for (TForm2 *sub : std::as_const(m_subWindows))
        if (sub)
            sub->EmbeddedWB1->endScriptDialogs();
    event->accept();
    emit closed();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    handle([this] { FormResize(); });
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_framePending && windowHandle()) {
        m_framePending = false;
        // A window manager frames the window before it first shows it: the
        // frame's size is known from then on, and the window is placed again
        // by it.
        whenFirstExposed(*windowHandle(), [this] { placeOnScreen(); });
    }
}

void TForm1::readWindowState()
{
    if (!IniFile)
        return;
    if (const std::optional<int> percent = windowstate::readZoomPercent(*IniFile))
        m_zoom->setPercent(*percent);
    if (const auto kept = windowstate::readGeometry(*IniFile)) {
        m_keptGeometry = kept->normal;
        m_keptMaximized = kept->maximized;
    }
}

void TForm1::writeWindowState()
{
    if (!IniFile)
        return;
    windowstate::writeZoomPercent(*IniFile, m_zoom->percent());
    const bool maximized = isMaximized();
    windowstate::writeGeometry(
        *IniFile, { maximized || isFullScreen() ? normalGeometry() : geometry(), maximized });
}

QMargins TForm1::windowFrame() const
{
    // Asked of the window itself: the widget's copy follows only its moves.
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

void TForm1::placeOnScreen()
{
    QList<QRect> screens;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    }
    const Placement placement = placeWindow(screens, windowFrame(), m_keptGeometry);
    setMinimumSize(placement.minimum);
    if (!isMaximized() && !isFullScreen())
        setGeometry(placement.inside);
}

} // namespace pevo
