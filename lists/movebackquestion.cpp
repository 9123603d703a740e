#include "lists/movebackquestion.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace pevo {
namespace {

// A message box takes its final size only as it is shown, after the dialog
// has placed itself by its earlier size; so it is centred again then, before
// the window system maps it.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
};

} // namespace

bool askMoveBackQuestion()
{
    // No parent: a parentless dialog belongs to the screen, not to the window.
    CentredMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
        QString(kMoveBackQuestion).replace(QLatin1Char('\r'), QLatin1Char('\n')),
        QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace pevo
