#include "platform/browser/openelsewhere.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <utility>

namespace pevo {
namespace {

ExternalOpener &opener()
{
    static ExternalOpener current
        = [](const QUrl &address) { return QDesktopServices::openUrl(address); };
    return current;
}

bool isWebAddress(const QUrl &address)
{
    return address.isValid() && !address.host().isEmpty()
        && (address.scheme() == u"http" || address.scheme() == u"https");
}

// Not waited for: the page goes on while the message is up.
void tellNoBrowser(QWidget *window, const QUrl &address)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
        QStringLiteral("기본 브라우저를 찾지 못해 주소를 열 수 없습니다:\n%1")
            .arg(address.toString()),
        QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void showMenu(QWebEngineView *view, const QPoint &at)
{
    QMenu *menu = view->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QWebEngineContextMenuRequest *request = view->lastContextMenuRequest();
    const QUrl address = addressForMenu(request ? request->linkUrl() : QUrl(), view->url());
    if (!address.isEmpty()) {
        if (!menu->isEmpty())
            menu->addSeparator();
        QObject::connect(menu->addAction(QStringLiteral("기본 브라우저에서 열기")),
            &QAction::triggered, view, [view, address] {
                if (!opener()(address))
                    tellNoBrowser(view->window(), address);
            });
        QObject::connect(menu->addAction(QStringLiteral("주소 복사")), &QAction::triggered, view,
            [address] { QGuiApplication::clipboard()->setText(address.toString()); });
    }
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(view->mapToGlobal(at));
}

} // namespace

ExternalOpener setExternalOpener(ExternalOpener replacement)
{
    return std::exchange(opener(), std::move(replacement));
}

QUrl addressForMenu(const QUrl &link, const QUrl &page)
{
    if (!link.isEmpty())
        return isWebAddress(link) ? link : QUrl();
    return isWebAddress(page) ? page : QUrl();
}

void usePageContextMenu(QWebEngineView *view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view,
        [view](const QPoint &at) { showMenu(view, at); });
}

void keepUnknownSchemesInside(QWebEngineView *view)
{
    view->page()->settings()->setUnknownUrlSchemePolicy(
        QWebEngineSettings::DisallowUnknownUrlSchemes);
}

} // namespace pevo
