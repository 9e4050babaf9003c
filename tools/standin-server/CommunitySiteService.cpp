/*
 * Puts two fixed HTML pages on the server. registerRoutes() builds each by passing a title and an
 * HTML fragment to HelpSiteService::sitePage() and hands the result over as a ready reply, so the
 * class needs no handlers and keeps no state.
 */
#include "tools/standin-server/CommunitySiteService.h"

#include "tools/standin-server/HelpSiteService.h"
#include "tools/standin-server/Server.h"

namespace standin {

void CommunitySiteService::registerRoutes(Server& server) {
    server.setReply(kCommunityPath,
                    HelpSiteService::sitePage("Kite Classifieds, Videos, News",
                                              "<ul><li>Classifieds: boards, kites and wetsuits for sale</li>"
                                              "<li>Videos from the riders</li>"
                                              "<li>News from the beaches</li></ul>"));
    server.setReply(kSchoolsPath,
                    HelpSiteService::sitePage("Kite Schools", "<p>Learn with an instructor near you.</p>"
                                                              "<ul><li>Harbour Point Kite School</li>"
                                                              "<li>Saint Tamena Kiteboarding</li></ul>"));
}

} // namespace standin
