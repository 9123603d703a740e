#pragma once

#include <QKeySequence>

namespace pevo {

class TForm1;

// "랜덤일촌" from the keyboard. F9 is free in the browser: the engine's own
// keys are editing chords and the like.
inline const QKeySequence kRandomVisitKey { Qt::Key_F9 };

// What the keyboard does beyond moving the focus: Enter in the login fields,
// Enter and the menu key in the lists, the random visit's key, and the keys
// for the page's history, reload and zoom (see PageCommands).
void setUpKeyboard(TForm1 &form);

} // namespace pevo
