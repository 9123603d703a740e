#include "site/myuserid.h"

#include "site/textops.h"

namespace pevo {

QByteArray extractMyUserId(const QByteArray &page)
{
    return ExtractBetween(page, "myuser_id=\"", "\";", true);
}

} // namespace pevo
