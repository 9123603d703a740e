#include "platform/browser/scriptdialogs.h"

#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QWebEnginePage>
#include <csignal>

namespace pevo {
namespace {

// The answer would wake the page's script for its next dialog, and the new
// page would wait behind it for ever. The engine starts a new renderer for
// the page that was asked for.
void endRenderer(const QWebEnginePage &page)
{
    if (page.renderProcessPid() > 0)
        ::kill(static_cast<pid_t>(page.renderProcessPid()), SIGKILL);
}

} // namespace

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
        message->setTextFormat(Qt::PlainText);
        box = message;
    }
    box->setWindowTitle(title);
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
    answer.accepted = shown && (result == QDialog::Accepted || result == QMessageBox::Ok);
    if (input && answer.accepted)
        answer.value = input->textValue();
    open = previous;
    if (shown)
        shown->deleteLater();
    return answer;
}

void holdScriptDialog(QWebEnginePage *page, QPointer<QDialog> &open)
{
    QDialog standIn;
    QPointer<QDialog> previous = open;
    open = &standIn;
    QEventLoop loop;
    QObject::connect(&standIn, &QDialog::finished, &loop, &QEventLoop::quit);
    // At once, not once this wait returns: whatever asked for the next page
    // may wait for it in a loop of its own, above this one.
    QObject::connect(page, &QWebEnginePage::loadStarted, &loop, [page, &loop] {
        endRenderer(*page);
        loop.quit();
    });
    QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    open = previous;
}

} // namespace pevo
