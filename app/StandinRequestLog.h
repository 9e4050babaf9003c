#pragma once

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace host {

// What the stand-in server was asked, read through its control route (a real
// server has none, and the calls say so): each request as "METHOD target",
// the target being the path and the query as sent, oldest first.
class StandinRequestLog {
public:
    // The requests recorded since the stand-in started or was last told to
    // forget them; nothing, with the reason in `problem`, when it cannot say.
    static std::optional<std::vector<std::string>> read(std::string& problem);
    // False, with the reason in `problem`, when the stand-in did not forget.
    static bool forget(std::string& problem);

    // The requests in which `pattern` finds a match anywhere.
    static std::vector<std::string> matching(const std::vector<std::string>& requests, const std::regex& pattern);
};

} // namespace host
