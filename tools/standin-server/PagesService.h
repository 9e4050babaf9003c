#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/standin-server/Service.h"

namespace standin {

class DataSet;

// The web pages the application opens (help, terms, advertising, test
// pages): every file under the data set's "pages" folder, served at
// "pages/<its path below that folder>" with a content type from its
// extension. Only files present when the service starts get a route, so a
// request can never reach outside the folder; a file's bytes are read at
// each request, so edited pages show at once.
class PagesService : public Service {
public:
    explicit PagesService(const DataSet& data);
    explicit PagesService(std::filesystem::path folder);

    void registerRoutes(Server& server) override;

    // The route paths served, sorted.
    const std::vector<std::string>& paths() const { return paths_; }

    // "pages/<relative>"
    static std::string pagePath(std::string_view relative);
    // "text/html; charset=utf-8" for ".html", ...; "application/octet-stream"
    // for extensions it does not know.
    static std::string contentTypeFor(const std::filesystem::path& file);

private:
    std::filesystem::path folder_;
    std::vector<std::string> paths_;
    std::vector<std::filesystem::path> files_;
};

} // namespace standin
