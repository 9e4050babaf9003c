/*
 * Writes a stored reply as one blob and reads it back. encode() puts the metadata on one JSON line
 * and the raw body after it; decode() splits at the first newline, checks the metadata's fields,
 * the body length and the headers in turn, and fills a reply only once they have passed. A blob
 * that fails a check gives nothing rather than a partial reply.
 */
#include "platform/net/CachedResponse.h"

#include <nlohmann/json.hpp>

namespace net {

namespace {

// decode() refuses entries with another number, so raising it makes the existing ones unreadable.
constexpr int kFormatVersion = 1;

nlohmann::json headersToJson(const HttpHeaders& headers) {
    auto list = nlohmann::json::array();
    for (const auto& [name, value] : headers.fields()) {
        // Pairs in an array, unlike the keys of an object, keep the fields' order and allow a name
        // to occur twice.
        list.push_back({name, value});
    }
    return list;
}

std::optional<HttpHeaders> headersFromJson(const nlohmann::json& list) {
    if (!list.is_array()) {
        return std::nullopt;
    }
    HttpHeaders headers;
    for (const auto& field : list) {
        // One malformed field rejects the whole list, and with it the entry.
        if (!field.is_array() || field.size() != 2 || !field[0].is_string() || !field[1].is_string()) {
            return std::nullopt;
        }
        headers.add(field[0].get<std::string>(), field[1].get<std::string>());
    }
    return headers;
}

bool hasMetadataFields(const nlohmann::json& meta) {
    // Each contains() must come before its lookup, since operator[] on a const object requires the
    // key to exist. The type checks keep the later get() calls from throwing. "headers" is only
    // looked for here; headersFromJson() checks its shape.
    return meta.is_object() && meta.contains("v") && meta["v"].is_number_integer() &&
           meta["v"].get<int>() == kFormatVersion && meta.contains("url") && meta["url"].is_string() &&
           meta.contains("status") && meta["status"].is_number_integer() && meta.contains("storedAt") &&
           meta["storedAt"].is_number() && meta.contains("lifetime") && meta["lifetime"].is_number() &&
           meta.contains("bodyLength") && meta["bodyLength"].is_number_unsigned() && meta.contains("headers");
}

} // namespace

std::string CachedResponse::encode() const {
    nlohmann::json meta = {
        {"v", kFormatVersion},       {"url", url},
        {"status", statusCode},      {"headers", headersToJson(headers)},
        {"storedAt", storedAt},      {"lifetime", lifetimeSeconds},
        {"bodyLength", body.size()},
    };
    // Header bytes from a server need not be valid UTF-8; replacing them keeps
    // the metadata writable instead of throwing.
    std::string bytes = meta.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The compact dump escapes newlines inside strings, so this is the first newline in the blob,
    // whatever the body holds.
    bytes += '\n';
    bytes += body;
    return bytes;
}

std::optional<CachedResponse> CachedResponse::decode(std::string_view bytes) {
    const auto lineEnd = bytes.find('\n');
    if (lineEnd == std::string_view::npos) {
        return std::nullopt;
    }
    // With exceptions turned off, a parse error comes back as a discarded value.
    const auto meta = nlohmann::json::parse(bytes.substr(0, lineEnd), nullptr, false);
    if (meta.is_discarded() || !hasMetadataFields(meta)) {
        return std::nullopt;
    }
    const std::string_view body = bytes.substr(lineEnd + 1);
    // The length must match exactly, so a body cut short and one with extra bytes at its end are
    // both refused.
    if (meta["bodyLength"].get<std::size_t>() != body.size()) {
        return std::nullopt;
    }
    auto headers = headersFromJson(meta["headers"]);
    if (!headers) {
        return std::nullopt;
    }
    CachedResponse response;
    response.url = meta["url"].get<std::string>();
    response.statusCode = meta["status"].get<int>();
    response.headers = std::move(*headers);
    response.body = std::string(body);
    response.storedAt = meta["storedAt"].get<double>();
    response.lifetimeSeconds = meta["lifetime"].get<double>();
    return response;
}

// Counts the URL, the body and the header names and values, but not the JSON around them: a URL of
// 30 bytes, a body of 1000 and the field ETag with a value of 3 make 1037.
std::size_t CachedResponse::byteSize() const {
    std::size_t size = url.size() + body.size();
    for (const auto& [name, value] : headers.fields()) {
        size += name.size() + value.size();
    }
    return size;
}

} // namespace net
