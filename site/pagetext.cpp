#include "site/pagetext.h"

#include "platform/browser/embeddedwb.h"
#include "platform/codepage.h"
#include "site/controlmarkup.h"

namespace pevo {

QByteArray pageText(EmbeddedWB &browser)
{
    return cp949::fromUnicode(controlMarkup(browser.documentElementInnerHtml()));
}

} // namespace pevo
