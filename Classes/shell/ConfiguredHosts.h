#pragma once

#include <span>
#include <string_view>

// The hosts of Resources/config.json (fnd::AppConfig) that serve the
// application's own web pages. The in-app web screens take orders (close,
// titles, the Back button) from those pages only, never from a page some
// link led to.
class ConfiguredHosts {
public:
    // Whether `url` has the scheme, host and port of one of the addresses
    // configured under `keys` (an empty value stands for the web host).
    static bool contains(std::string_view url, std::span<const std::string_view> keys);
};
