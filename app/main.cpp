#include "app/errorbox.h"
#include "app/eventdispatcher.h"
#include "app/mainwindow.h"
#include "site/endpoints.h"

#include <QApplication>
#include <QWebEngineProfile>
#include <csignal>

int main(int argc, char *argv[])
{
    // Past a file-size limit a write then fails with the error the saves
    // report; by default the signal would end the program, unsaved state and all.
    std::signal(SIGXFSZ, SIG_IGN);
    pevo::useNestableEventDispatcher();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(pevo::kApplicationTitle);
    QApplication::setDesktopFileName(QStringLiteral("pevo"));

    // One profile for the main browser and the pop-up windows, so that a
    // login in one holds for the others. It keeps nothing on disk.
    QWebEngineProfile profile;
    profile.setHttpUserAgent(QString::fromLatin1(pevo::TForm1::kUserAgent));

    int result = 0;
    {
        pevo::TForm1 form(pevo::Endpoints::fromBuild(), &profile);
        QObject::connect(
            &form, &pevo::TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        form.show();
        result = QApplication::exec();
    }
    return result;
}
