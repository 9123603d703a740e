#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <utility>

class QDialog;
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
// otherwise hold the user in its boxes; past the limit every dialog is
// answered at once as cancelled, and the user is told once.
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

} // namespace pevo
