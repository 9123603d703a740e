#include "app/keyboard.h"

#include "app/mainwindow.h"
#include "app/pagecommands.h"
#include "lists/listview.h"
#include "lists/visitlists.h"
#include "platform/browser/embeddedwb.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace pevo {
namespace {

// The engine sees a key before the window's shortcuts do when the page has
// the focus, and hands the keys the page did not use back to the browser's
// parent, the window. The random visit's key is caught there.
class RandomKeyFromThePage : public QObject {
public:
    RandomKeyFromThePage(QPushButton *button, QObject *parent)
        : QObject(parent)
        , m_button(button)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (QKeySequence(key->keyCombination()) == kRandomVisitKey) {
                m_button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton *m_button;
};

} // namespace

void setUpKeyboard(TForm1 &form)
{
    // Enter logs in as a click does, but never logs out: the fields come
    // back while logged in when automatic login is ticked.
    const auto enterLogsIn = [&form] {
        if (form.btnLogin->text() == QStringLiteral("로그인"))
            form.btnLogin->click();
    };
    QObject::connect(form.txtLogin, &QLineEdit::returnPressed, &form, enterLogsIn);
    QObject::connect(form.txtPasswd, &QLineEdit::returnPressed, &form, enterLogsIn);

    // Enter on a row is already the lists' double-click; the menu key opens
    // the menu the right button opens.
    QObject::connect(
        form.ListView1, &ListView::menuKey, &form, [&form] { form.lists().friendMenuKey(); });
    QObject::connect(
        form.ListView2, &ListView::menuKey, &form, [&form] { form.lists().visitedMenuKey(); });

    form.btnRandom->setShortcut(kRandomVisitKey);
    form.installEventFilter(new RandomKeyFromThePage(form.btnRandom, &form));
    form.btnRandom->setToolTip(QStringLiteral("%1 (%2)").arg(
        form.btnRandom->text(), kRandomVisitKey.toString(QKeySequence::NativeText)));

    // Going back, reloading and the zoom wait, as the buttons do, while a
    // login or logout waits for its page.
    new PageCommands(
        &form, form.EmbeddedWB1, form.zoom(), [&form] { return form.flow().isBusy(); }, true);
}

} // namespace pevo
