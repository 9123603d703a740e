#pragma once

#include "platform/ini/inifile.h"
#include "platform/keyring/passwordvault.h"
#include "platform/stderrline.h"

#include <QString>
#include <functional>

// Where "자동 로그인" keeps the password: in the session's keyring when it
// takes it, under the login ID; otherwise scrambled in "PassWD" of the
// settings file, as without a keyring. The file's "PassWD" is empty whenever
// the keyring holds the password.
namespace pevo::settings {

// Tells the user one line: why the keyring was not used. The password is
// never in it.
using Tell = std::function<void(const QString &line)>;

// The password to fill in at start for loginId (the ID read from the file).
// A password in the file comes first: it is there only when the keyring did
// not take it at the last close (or the file is from before the keyring), so
// it is the newer one. Otherwise, with "AutoLogin" checked, the keyring's;
// empty when it has none, and told when it did not answer. Throws as
// readCredential does when "PassWD" is damaged.
QString readPassword(const IniFile &file, PasswordVault &vault, const QString &loginId,
    const Tell &tell = tellOnStderr);

// Writes "AutoLogin", then keeps or removes the password as it says, at
// close. It replaces writing those two keys: it reads the file's "AutoLogin"
// from the last close first, to know whether the keyring may hold a password
// to remove.
// - Checked, with a password: the keyring takes it under loginId and the
//   file's "PassWD" is written empty; when the keyring does not, "PassWD" is
//   written scrambled as ever and tell says why.
// - Unchecked, or no password: "PassWD" is written empty when the file holds
//   it, and the keyring's password for loginId is removed when the last close
//   had "AutoLogin" checked (tell says when that failed).
// The password is trimmed of leading and trailing characters U+0000 to
// U+0020, as the file keeps it. Throws pevo::Error when the file cannot be
// written, and as writeCredential does for a password too long for the file.
void writeAutoLogin(IniFile &file, PasswordVault &vault, const QString &loginId,
    const QString &password, bool autoLogin, const Tell &tell = tellOnStderr);

} // namespace pevo::settings
