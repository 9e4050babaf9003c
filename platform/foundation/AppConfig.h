#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd {

// Configuration values of <resources>/config.json (Bundle::resourcesDirectory()).
// Each value comes from, in this order: a setter (the host's options, tests),
// an environment variable, config.json. The file is read again when the
// resources folder changes. Thread-safe.
//
// config.json keys and their environment variables:
//   "server_base_address"  VELMORA_SERVER        the REST server, ending with "/"
//   "api_key"              VELMORA_API_KEY       the 36-character UUID text
//   "image_host"           VELMORA_IMAGE_HOST    empty: the server base address
//   "tile_host"            VELMORA_TILE_HOST     empty: the server base address
//   "web_host"             VELMORA_WEB_HOST      the product's web host (its
//                                                "cgi-bin/" documents), ending
//                                                with "/"; empty: the server
//                                                base address
//   "analytics_id"         VELMORA_ANALYTICS_ID
// Other keys: value(key), overridden by VELMORA_<KEY IN UPPER CASE>.
class AppConfig {
public:
    static std::string serverBaseAddress();
    // A missing final "/" is added; an empty address goes back to the
    // environment or the file.
    static void setServerBaseAddress(std::string address);

    // Registered with Log as a secret value, so it is redacted everywhere.
    static std::string apiKey();
    static void setApiKey(std::string key);

    static std::string imageHost();
    static void setImageHost(std::string address);
    static std::string tileHost();
    static void setTileHost(std::string address);

    static std::string webHost();
    static void setWebHost(std::string address);
    // The host set under `key` (say "community_host"), else the web host;
    // without a trailing "/", so that a path starting with "/" follows it.
    static std::string hostOrWebHost(std::string_view key);

    static std::string analyticsId();

    static std::optional<Value> value(std::string_view key);
    // The text form of value(key), or the empty text.
    static std::string text(std::string_view key);
    // A null value forgets the override.
    static void setValue(std::string_view key, const Value& value);

    // Tests: forgets every setter's value and reads config.json again.
    static void reset();
};

} // namespace fnd
