#pragma once

#include "service/members.h"
#include "service/requestlog.h"
#include "service/sessions.h"

#include <httplib.h>

namespace pevo::service {

// The pages of the portal and of the mini-homepage server. Both servers share the
// session store: the browser sends the portal's cookie to either port of the host.
class Routes {
public:
    Routes(const MemberDirectory &members, RequestLog &log);

    void installPortal(httplib::Server &server);
    void installMiniHome(httplib::Server &server);

private:
    void installCommon(httplib::Server &server, std::string serverName);
    const Member *sessionMember(const httplib::Request &request) const;
    const Member *queryMember(const httplib::Request &request) const;

    void loginSubmit(const httplib::Request &request, httplib::Response &response);
    void logout(const httplib::Request &request, httplib::Response &response);
    void friendList(const httplib::Request &request, httplib::Response &response);

    const MemberDirectory &m_members;
    RequestLog &m_log;
    SessionStore m_sessions;
};

} // namespace pevo::service
