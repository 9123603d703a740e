#pragma once

#include <QByteArray>

namespace pevo {

// Where the service lives. The window gets one of these, so tests can point
// it at a stand-in on any port.
struct Endpoints {
    QByteArray PortalBase; // scheme and host of the portal
    QByteArray MiniHomeBase; // scheme and host of the mini-homepage server
    QByteArray NoticePageUrl; // opened at start
    QByteArray AuthorTid; // opened by the author-page button

    // The values this build was configured with.
    static Endpoints fromBuild();
};

} // namespace pevo
