#pragma once

#include <QUrl>
#include <functional>

class QWebEngineView;

// What of the pages may reach other programs: the web addresses the page's
// menu offers to open in the desktop's browser, and nothing else.
namespace pevo {

// Hands an address to the desktop's own browser: QDesktopServices::openUrl
// unless replaced (tests capture the call). Returns the one it replaces.
// False when no browser took it; the user is then told so in a message.
using ExternalOpener = std::function<bool(const QUrl &address)>;
ExternalOpener setExternalOpener(ExternalOpener opener);

// What the page's menu offers to open elsewhere or copy: the link under
// the pointer, else the page. Empty for any scheme but http and https, so
// that nothing starts another program for a page's own schemes.
QUrl addressForMenu(const QUrl &link, const QUrl &page);

// The view's pages get the engine's own menu with "기본 브라우저에서 열기"
// and "주소 복사" below it when there is an address for them.
void usePageContextMenu(QWebEngineView *view);

// The engine hands links with schemes it does not know (mailto: and the
// like) to the desktop's programs; the view's pages may not.
void keepUnknownSchemesInside(QWebEngineView *view);

} // namespace pevo
