#pragma once

#include "platform/ini/inifile.h"
#include "site/endpoints.h"
#include "site/loginflow.h"
#include "storage/windowstate.h"

#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWebEngineProfile;

namespace pevo {

class EmbeddedWB;
class FindField;
class ListView;
class ListAutosave;
class PageZoom;
class TForm2;
class Tour;
class VisitLists;
class VisitLog;

// The main window: the browser above, the friend and visited lists below
// with the login panel and the buttons. Every handler runs on this window's
// thread; an error raised in one ends it and is shown in the error box. The
// login, list loading and logout live in LoginFlow; the window shows them.
class TForm1 : public QWidget, private LoginHost {
    Q_OBJECT
public:
    static inline const QByteArray kUserAgent = "Mozilla/4.0 (compatible; PEvo)";
    // Pop-up windows open at once; a further one reuses the oldest.
    static constexpr int kMaxSubWindows = 3;

    // reportError shows a handler's error; by default the error box.
    TForm1(const Endpoints &endpoints, QWebEngineProfile *profile,
        std::function<void(const QString &message)> reportError = {});
    ~TForm1() override;

    // The controls, in the order the window declares them.
    ListView *ListView2;
    ListView *ListView1;
    EmbeddedWB *EmbeddedWB1;
    QMenu *mnuListL;
    QAction *btnL2R;
    QMenu *mnuListR;
    QAction *btnR2L;
    QFrame *Panel1;
    QLabel *Label1;
    QLineEdit *txtLogin;
    QLabel *Label2;
    QLineEdit *txtPasswd;
    QLabel *Label3;
    QFrame *Panel2;
    QPushButton *btnRandom;
    QPushButton *btnLogin;
    QCheckBox *chkVisited;
    QCheckBox *chkAutoLogin;
    QCheckBox *chkSaveID;
    QLabel *lblVistPer;
    QLabel *lblPer;
    QPushButton *Button1;
    QAction *btnVisitedVisit;
    QAction *btnAllVisit;
    QAction *N1;
    QAction *btnSVisit;

    QByteArray LastUrl;
    std::unique_ptr<pevo::IniFile> IniFile;

    // Waits, serving events, until the browser's page is complete (see
    // LoginFlow::WaitLoading). Raises pevo::Abort when the window closes
    // meanwhile.
    void WaitLoading();
    // Starts opening a member's mini-homepage and returns at once.
    void VisitPerson(const QByteArray &tid);
    void ListChange(int index, const QByteArray &direction);

    VisitLists &lists() { return *m_lists; }
    // The login state: LoginPending, LoggedIn, MyUserId and the busy step.
    LoginFlow &flow() { return *m_flow; }
    const Endpoints &endpoints() const { return m_endpoints; }
    bool isClosed() const { return m_closed; }
    const LoginTimings &lastLoginTimings() const { return m_flow->timings(); }
    ListAutosave &autosave() { return *m_autosave; }
    // The zoom of every page the program shows, kept between runs.
    PageZoom &zoom() { return *m_zoom; }
    // The visit history, undo and find around the lists' handlers.
    Tour &tour() { return *m_tour; }
    VisitLog &visitLog() { return *m_visitLog; }
    FindField &findField() { return *m_findField; }

    // Handlers.
    // The create handler: the caption and the notice page, then, once the
    // other controls exist, LoginPending and the settings.
    void FormCreate();
    void FormCreateSettings();
    void FormCloseQuery(bool &CanClose);
    void FormResize();
    void EmbeddedWB1DocumentComplete();
    void EmbeddedWB1NewWindow2(EmbeddedWB *&ppDisp, bool &Cancel);
    quint32 EmbeddedWB1TranslateUrl(
        quint32 dwTranslate, const QString &pchURLIn, QString &ppchURLOut);
    void EmbeddedWB1ScriptError(bool &ContinueScript, bool &Showdialog);
    void Button1Click();
    void btnLoginClick();
    void btnRandomClick();
    void ListView1DblClick();
    void ListView1MouseDown(Qt::MouseButton Button, const QPoint &pos);
    void ListView2DblClick();
    void ListView2MouseDown(Qt::MouseButton Button, const QPoint &pos);
    void btnSVisitClick();
    void btnL2RClick();
    void btnVisitedVisitClick();
    void btnR2LClick();
    void btnAllVisitClick();
    void chkAutoLoginClick();
    void chkSaveIDClick();

signals:
    // The window has closed; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createBrowser();
    void createControls();
    void connectHandlers();
    void writeSettings();
    ListView *keptListView(KeptList list) const;
    // The zoom and the window's place, in a section of the settings file of
    // their own: read after the create handler, written after the close
    // handler has succeeded.
    void readWindowState();
    void writeWindowState();
    // Wholly on a screen, frame included: the kept place when it fits, else
    // centred.
    void placeOnScreen();
    QMargins windowFrame() const;
    TForm2 *subWindowForNewWindow();

    // LoginHost
    QByteArray loginId() const override;
    QByteArray password() const override;
    bool autoLogin() const override;
    bool keepsVisits() const override;
    bool keptListsExist(const QByteArray &userId) const override;
    QString keptListFile(KeptList list, const QByteArray &userId) const override;
    void loadKeptList(KeptList list, const QByteArray &userId) override;
    QString setKeptListAside(KeptList list, const QByteArray &userId) override;
    void saveKeptLists(const QByteArray &userId) override;
    QList<QByteArray> tids(KeptList list) const override;
    int rowCount(KeptList list) const override;
    void showFriends(const QList<FriendEntry> &friends) override;
    void mergeFriends(const FriendMerge &merge) override;
    void clearLists() override;
    void refreshCounters() override;
    void showLoginPanel(bool shown) override;
    void forgetPassword() override;
    void tell(const QString &message) override;
    void showLoggedIn(bool loggedIn) override;
    void allowRandomVisit(bool allowed) override;
    void showBusy(bool busy) override;
    // Runs a handler; an error it raises is reported and ends it. Returns
    // false when it failed.
    bool handle(const std::function<void()> &handler);

    Endpoints m_endpoints;
    QWebEngineProfile *m_profile;
    std::function<void(const QString &)> m_reportError;
    std::unique_ptr<VisitLists> m_lists;
    std::unique_ptr<LoginFlow> m_flow;
    ListAutosave *m_autosave = nullptr;
    std::unique_ptr<VisitLog> m_visitLog;
    FindField *m_findField = nullptr;
    Tour *m_tour = nullptr;
    QList<QPointer<TForm2>> m_subWindows;
    bool m_randomAllowed = false;
    bool m_closed = false;
    PageZoom *m_zoom;
    std::optional<QRect> m_keptGeometry;
    bool m_keptMaximized = false;
    // Placed without its frame until the window manager has framed it.
    bool m_framePending = true;
};

} // namespace pevo
