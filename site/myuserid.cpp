#include "site/myuserid.h"

#include "site/textops.h"

namespace pevo {

namespace {

constexpr char kStart[] = "myuser_id=\"";
constexpr char kEnd[] = "\";";

} // namespace

QByteArray extractMyUserId(const QByteArray &page)
{
    return ExtractBetween(page, kStart, kEnd, true);
}

bool hasMyUserId(const QByteArray &page)
{
    const qsizetype start = page.indexOf(kStart);
    if (start < 0)
        return false;
    const qsizetype end = page.indexOf(kEnd, start + qsizetype(sizeof kStart) - 1);
    return end > start + qsizetype(sizeof kStart) - 1;
}

} // namespace pevo
