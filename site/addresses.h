#pragma once

#include "site/endpoints.h"

#include <QByteArray>

// The service addresses the program opens. Ids go in unchanged: they come
// from the service's own pages.
namespace pevo::addresses {

QByteArray miniHome(const Endpoints &endpoints, const QByteArray &tid);
QByteArray loginPage(const Endpoints &endpoints);
QByteArray logoutPage(const Endpoints &endpoints);
QByteArray portalMain(const Endpoints &endpoints);
QByteArray userIdPage(const Endpoints &endpoints);
QByteArray friendPage(const Endpoints &endpoints, const QByteArray &myUserId);

} // namespace pevo::addresses
