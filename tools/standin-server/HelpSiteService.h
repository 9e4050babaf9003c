#pragma once

#include <string>
#include <string_view>

#include "tools/standin-server/Service.h"

namespace standin {

// The product's help site on the web host, under "help/": the FAQ forum,
// the support form (a page that lists the ticket fields it received), a
// user survey, the terms and the disclaimer; and the help centre's article
// on suggesting a station. Small HTML pages, enough for the links of the
// settings screen and the lists to land somewhere real.
class HelpSiteService : public Service {
public:
    void registerRoutes(Server& server) override;

    // "/help/<relative>"
    static std::string helpPath(std::string_view relative);
    // A page of the maker's sites: `title` as its heading above `body`, in
    // the site's own readable colours.
    static Reply sitePage(const std::string& title, const std::string& body);
    // The support form's page: one list item per query field, name and value
    // HTML-escaped, in the order received.
    static Reply supportForm(const Request& request);
};

} // namespace standin
