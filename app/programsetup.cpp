#include "app/programsetup.h"

#include "app/eventdispatcher.h"
#include "app/koreanengine.h"
#include "window/errorbox.h"
#include "window/mainwindow.h"
#include "window/windowfont.h"
#include "window/windowicon.h"

#include <QApplication>
#include <QWebEngineProfile>

namespace pevo {

void prepareToolkit()
{
    useNestableEventDispatcher();
    useKoreanLocale();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void setUpApplication()
{
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    // Boxes, menus and tooltips in the windows' font too. Left to the
    // desktop's default, a second family would be read at start-up just for
    // the text fields' first layout, which Qt makes in that default font.
    QApplication::setFont(windowFont());
    useKoreanEngineTexts();
    useKoreanToolkitTexts();
}

void setUpProfile(QWebEngineProfile &profile)
{
    profile.setHttpUserAgent(QString::fromLatin1(TForm1::kUserAgent));
    askForKoreanPages(profile);
}

} // namespace pevo
