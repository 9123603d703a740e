#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <utility>

class QDialog;
class QWebEnginePage;
class QWidget;

namespace pevo {

// A dialog a page's script asks for: alert, confirm or prompt.
struct ScriptDialog {
    enum Kind { Alert, Confirm, Prompt };
    Kind kind = Alert;
    QUrl origin;
    QString message;
    QString defaultValue; // prompt only
};

struct ScriptDialogAnswer {
    bool accepted = false;
    QString value; // prompt only
};

// How many dialogs one page load may show. A page that keeps asking would
// otherwise hold the user in its boxes; past the limit the page's dialog is
// left unanswered (see holdScriptDialog), and the user is told once.
class ScriptDialogLimit {
public:
    static constexpr int kDialogsPerLoad = 3;

    // A new page load may ask again.
    void pageLoadStarted() { *this = {}; }
    // True when this dialog may be shown; counts it.
    bool allow() { return m_shown < kDialogsPerLoad && ++m_shown; }
    // True the first time it is asked after a refused dialog.
    bool tellOnce() { return !std::exchange(m_told, true); }

private:
    int m_shown = 0;
    bool m_told = false;
};

// Shows the dialog over parent's window and waits for the answer. The box
// leaves the rest of the program usable meanwhile (only the page waits), so
// the window can still be closed; open holds it while it is shown, so that
// whoever closes the window can close the box too (answered as cancelled).
ScriptDialogAnswer showScriptDialogBox(
    QWidget *parent, const ScriptDialog &dialog, QPointer<QDialog> &open);

// Leaves a dialog of page's past the limit unanswered: its script waits
// without using the processor, where an answer would let a page that asks
// in a loop ask again at once for ever, its renderer too busy to ever take
// the next page. The engine starts no navigation of the page's while it
// waits, so whatever asks for the next page first calls
// releaseHeldScriptDialog. open holds a stand-in for the dialog meanwhile,
// so that whoever closes the window ends the wait as it closes a box.
void holdScriptDialog(QWebEnginePage *page, QPointer<QDialog> &open);

// When open is a held dialog of page's: ends page's renderer, which cannot
// leave the dialog by itself, and the wait, so that the next page loads in
// a new renderer. Nothing otherwise.
void releaseHeldScriptDialog(QWebEnginePage &page, const QPointer<QDialog> &open);

} // namespace pevo
