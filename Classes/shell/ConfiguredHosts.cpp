/*
 * Compares a page's origin with the origin configured under each key; an address that yields no
 * origin, on either side, never matches.
 */
#include "Classes/shell/ConfiguredHosts.h"

#include "platform/foundation/AppConfig.h"
#include "platform/net/UrlOrigin.h"

bool ConfiguredHosts::contains(std::string_view url, std::span<const std::string_view> keys) {
    const auto origin = net::UrlOrigin::of(url);
    if (!origin) {
        return false;
    }
    // An empty key list matches nothing.
    for (const std::string_view key : keys) {
        const auto configured = net::UrlOrigin::of(fnd::AppConfig::hostOrWebHost(key));
        if (configured && *configured == *origin) {
            return true;
        }
    }
    return false;
}
