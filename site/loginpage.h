#pragma once

#include <QByteArray>

namespace pevo {

class EmbeddedWB;

// The steps on the service's login page, by late binding through the
// browser's document. Each raises pevo::Error when the page lacks what it
// needs.
namespace loginpage {

// Ticks the page's "safechk" box.
void tickSafeCheck(EmbeddedWB &browser);
// Puts a value into the named field ("email", "passwd").
void setField(EmbeddedWB &browser, const char *name, const QByteArray &value);
// Clicks the fourth input element of the body, the login form's submit button.
void submit(EmbeddedWB &browser);
// Whether the page shown holds the login form: its "email" and "passwd"
// fields. Raises pevo::Error when the page cannot be asked.
bool holdsLoginForm(EmbeddedWB &browser);

} // namespace loginpage
} // namespace pevo
