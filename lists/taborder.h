#pragma once

#include <QList>

class QWidget;

namespace pevo {

// The places of a window's tab order as the list files count them: the
// parent's direct children that Tab reaches (a panel through the controls in
// it), in the order Tab visits them.
QList<QWidget *> tabOrderSiblings(const QWidget &parent);

// The child's place among its siblings, or -1 when Tab never reaches it.
int tabOrderPlace(const QWidget &child);

// Moves the child to that place among its siblings, the others keeping their
// order. A place before the first or past the last means the first or the
// last, as in the toolkit the files come from.
void moveToTabOrderPlace(QWidget &child, int place);

} // namespace pevo
