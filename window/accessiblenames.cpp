#include "window/accessiblenames.h"

#include "lists/listview.h"
#include "platform/browser/embeddedwb.h"
#include "window/mainwindow.h"

#include <QLabel>
#include <QLineEdit>

namespace pevo {

void nameControls(TForm1 &form)
{
    form.Label1->setBuddy(form.txtLogin);
    form.Label2->setBuddy(form.txtPasswd);
    form.txtLogin->setAccessibleName(form.Label1->text());
    form.txtPasswd->setAccessibleName(form.Label2->text());
    form.txtPasswd->setAccessibleDescription(form.Label3->text());
    // The counters' design captions: their texts change with the counts.
    form.ListView1->setAccessibleName(QStringLiteral("일촌 목록"));
    form.ListView1->setAccessibleDescription(form.ListView1->hintText());
    form.ListView2->setAccessibleName(QStringLiteral("방문한 일촌 목록"));
    form.EmbeddedWB1->setAccessibleName(QStringLiteral("웹 페이지"));
}

} // namespace pevo
