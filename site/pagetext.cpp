#include "site/pagetext.h"

#include "platform/browser/embeddedwb.h"
#include "platform/codepage.h"
#include "site/textops.h"

namespace pevo {

QByteArray pageText(EmbeddedWB &browser)
{
    return cp949::fromUnicode(browser.documentElementInnerHtml());
}

QByteArray extractMyUserId(const QByteArray &page)
{
    return ExtractBetween(page, "myuser_id=\"", "\";", true);
}

} // namespace pevo
