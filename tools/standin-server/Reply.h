#pragma once

#include <string>
#include <utility>
#include <vector>

namespace standin {

// What a route answers. The stand-in sends the body exactly as given: it never
// compresses on its own, so a test decides whether a reply is compressed,
// whatever the client's Accept-Encoding says.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers{};
    // Sends the body in gzip format with "Content-Encoding: gzip".
    bool gzip = false;
};

} // namespace standin
