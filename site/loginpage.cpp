#include "site/loginpage.h"

#include "platform/browser/embeddedwb.h"
#include "platform/codepage.h"

#include <QJsonObject>

namespace pevo::loginpage {
namespace {

QJsonObject get(const char *name)
{
    return { { QStringLiteral("get"), QString::fromLatin1(name) } };
}

QJsonObject call(const char *name, const QJsonArray &args)
{
    return { { QStringLiteral("call"), QString::fromLatin1(name) },
        { QStringLiteral("args"), args } };
}

QJsonObject set(const char *name, const QJsonValue &value)
{
    return { { QStringLiteral("set"), QString::fromLatin1(name) },
        { QStringLiteral("value"), value } };
}

// Document.all.item(name): each step starts again from the control.
QJsonArray element(const char *name)
{
    return { get("Document"), get("all"), call("item", { QString::fromLatin1(name) }) };
}

} // namespace

void tickSafeCheck(EmbeddedWB &browser)
{
    QJsonArray steps = element("safechk");
    steps.append(set("Checked", true));
    browser.lateBound(steps);
}

void setField(EmbeddedWB &browser, const char *name, const QByteArray &value)
{
    QJsonArray steps = element(name);
    steps.append(set("value", cp949::toUnicode(value)));
    browser.lateBound(steps);
}

void submit(EmbeddedWB &browser)
{
    browser.lateBound({ get("Document"), get("Body"), call("getElementsByTagName", { "input" }),
        call("Item", { 3 }), call("Click", {}) });
}

bool holdsLoginForm(EmbeddedWB &browser)
{
    for (const char *name : { "email", "passwd" })
        if (!browser.lateBound(element(name)).toBool())
            return false;
    return true;
}

} // namespace pevo::loginpage
