#include "site/logincredentials.h"

#include "site/textops.h"

namespace pevo {

std::optional<LoginCredentials> credentialsToSend(
    const QByteArray &id, const QByteArray &password, bool autoLogin, bool passwordTyped)
{
    LoginCredentials credentials { text::trimBlanks(id), text::trimBlanks(password) };
    if (autoLogin)
        return credentials;
    if (passwordTyped && !credentials.id.isEmpty() && !credentials.password.isEmpty())
        return credentials;
    return std::nullopt;
}

} // namespace pevo
