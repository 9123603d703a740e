#include "site/pagetext.h"

#include "platform/browser/embeddedwb.h"
#include "platform/codepage.h"
#include "site/controlmarkup.h"
#include "site/myuserid.h"

namespace pevo {

QByteArray pageText(EmbeddedWB &browser)
{
    return cp949::fromUnicode(controlMarkup(browser.documentElementInnerHtml()));
}

QByteArray pageTextToMyUserId(EmbeddedWB &browser)
{
    const QByteArray start(kMyUserIdStart);
    const QByteArray end(kMyUserIdEnd);
    const QByteArray prefix
        = cp949::fromUnicode(controlMarkup(browser.documentElementInnerHtmlUntil(
            QString::fromLatin1(start), QString::fromLatin1(end))));
    // The markers as the markup was rewritten, not only as the engine wrote it.
    return holdsMyUserIdMarkers(prefix) ? prefix : pageText(browser);
}

} // namespace pevo
