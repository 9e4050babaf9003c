#pragma once

#include <string>
#include <string_view>

#include "tools/standin-server/Service.h"

namespace standin {

// The product's help site on the web host, under "help/": the FAQ forum,
// the support form (a page that lists the ticket fields it received), a
// user survey, the terms and the disclaimer. Small HTML pages, enough for
// the settings screen's links to land somewhere real.
class HelpSiteService : public Service {
public:
    void registerRoutes(Server& server) override;

    // "/help/<relative>"
    static std::string helpPath(std::string_view relative);
    // The support form's page: one list item per query field, name and value
    // HTML-escaped, in the order received.
    static Reply supportForm(const Request& request);
};

} // namespace standin
