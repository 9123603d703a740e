#include "lists/movebackquestion.h"

#include <QMessageBox>

namespace pevo {

bool askMoveBackQuestion()
{
    // No parent: a parentless dialog is centred on the screen, not on the window.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
        QString(kMoveBackQuestion).replace(QLatin1Char('\r'), QLatin1Char('\n')),
        QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace pevo
