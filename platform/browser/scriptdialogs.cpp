/*
 * Shows a page script's dialog and holds the caller in a nested event loop until the box finishes
 * or is destroyed. Other events still run meanwhile, so calls can nest. Each call saves open and
 * restores it on return.
 */
#include "platform/browser/scriptdialogs.h"

#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>

namespace pevo {

ScriptDialogAnswer showScriptDialogBox(
    QWidget *parent, const ScriptDialog &dialog, QPointer<QDialog> &open)
{
    QWidget *window = parent ? parent->window() : nullptr;
    const QString title
        = dialog.origin.host().isEmpty() ? dialog.origin.toString() : dialog.origin.host();
    QDialog *box = nullptr;
    QInputDialog *input = nullptr;
    if (dialog.kind == ScriptDialog::Prompt) {
        input = new QInputDialog(window);
        input->setLabelText(dialog.message);
        input->setTextValue(dialog.defaultValue);
        box = input;
    } else {
        auto *message = new QMessageBox(QMessageBox::NoIcon, title, dialog.message,
            dialog.kind == ScriptDialog::Confirm ? QMessageBox::Ok | QMessageBox::Cancel
                                                 : QMessageBox::Ok,
            window);
        // Left to detect the format, Qt could render markup in the page's message.
        message->setTextFormat(Qt::PlainText);
        box = message;
    }
    box->setWindowTitle(title);
    // The prompt's text is read after the box closes, so closing must not delete it.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowModality(Qt::NonModal);

    QPointer<QDialog> previous = open;
    QPointer<QDialog> shown = box;
    open = box;
    QEventLoop loop;
    int result = QDialog::Rejected;
    QObject::connect(box, &QDialog::finished, &loop, [&](int code) {
        result = code;
        loop.quit();
    });
    // A box that goes with its window is a cancelled one.
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    loop.exec();
    ScriptDialogAnswer answer;
    // A prompt finishes with Accepted (1), a message box with its button's code (Ok is 1024). A
    // destroyed box leaves shown null, which also keeps input from being read.
    answer.accepted = shown && (result == QDialog::Accepted || result == QMessageBox::Ok);
    if (input && answer.accepted)
        answer.value = input->textValue();
    open = previous;
    if (shown)
        shown->deleteLater();
    return answer;
}

} // namespace pevo
