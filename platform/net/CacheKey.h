#pragma once

#include <string>
#include <string_view>

namespace net {

// What the caches key a reply on: its address without the query fields that
// carry credentials ("tl_token", the session token, and "tl_apikey", the API
// key; the names compare without regard to case or escapes). A stored entry
// then holds no secret, on disk or in memory.
class CacheKey {
public:
    static std::string forUrl(std::string_view url);
};

} // namespace net
