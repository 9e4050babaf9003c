#pragma once

#include "tools/standin-server/Service.h"

namespace standin {

// The maker's community site on the web host: the kiters' page of
// classifieds, videos and news that the side menu, the wind list and the
// favourites open (with the session token in its query), and the kite
// schools page. Small HTML pages, enough for those links to land somewhere
// real rather than on the REST server's error reply.
class CommunitySiteService : public Service {
public:
    void registerRoutes(Server& server) override;

    static constexpr const char* kCommunityPath = "/en-us/mc-comm-links/index-v-1.aspx";
    static constexpr const char* kSchoolsPath = "/schools";
};

} // namespace standin
