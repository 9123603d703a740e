#pragma once

#include <QUrl>
#include <functional>

class QWebEngineView;
class QWidget;

// What of the pages may reach other programs: the web addresses the page's
// menu offers to open in the desktop's browser, and nothing else.
namespace pevo {

// Hands an address to the desktop's own browser: QDesktopServices::openUrl
// unless replaced (tests capture the call). Returns the one it replaces.
// False when no browser took it; the user is then told so in a message.
using ExternalOpener = std::function<bool(const QUrl &address)>;
ExternalOpener setExternalOpener(ExternalOpener opener);

// Tells the user why an address was not opened elsewhere: by default a
// warning box over from's window (tests capture it). Returns the one it
// replaces.
using OpenFailureReport = std::function<void(QWidget *from, const QString &message)>;
OpenFailureReport setOpenFailureReport(OpenFailureReport report);

// The longest address the desktop's browser can be handed: the system
// refuses any one argument of a program longer than 128 KiB, its ending
// zero included.
inline constexpr qsizetype kMaxExternalAddressBytes = 128 * 1024 - 1;

// "기본 브라우저에서 열기": hands address to the desktop's browser, or
// reports why it cannot (too long for the system, or refused) through the
// failure report. True when it was handed over.
bool openElsewhere(QWidget *from, const QUrl &address);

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
