/*
 * An ordered list of header fields searched linearly, with names compared through namesEqual so
 * that lookup, replacement and removal agree on case. The read accessors build on get, which
 * returns the first match.
 */
#include "platform/net/HttpHeaders.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/TextCase.h"

namespace net {

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) {
    for (const auto& field : fields) {
        add(field.first, field.second);
    }
}

bool HttpHeaders::namesEqual(std::string_view a, std::string_view b) {
    return fnd::TextCase::equalIgnoringCase(a, b);
}

void HttpHeaders::set(std::string_view name, std::string value) {
    auto first = std::find_if(fields_.begin(), fields_.end(),
                              [&](const Field& field) { return namesEqual(field.first, name); });
    if (first == fields_.end()) {
        fields_.emplace_back(std::string(name), std::move(value));
        return;
    }
    // The first match keeps its place and its spelling while later ones go: setting "accept" to
    // "c" on Accept: a, Host: h, ACCEPT: b leaves Accept: c, Host: h.
    first->second = std::move(value);
    fields_.erase(std::remove_if(std::next(first), fields_.end(),
                                 [&](const Field& field) { return namesEqual(field.first, name); }),
                  fields_.end());
}

void HttpHeaders::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name) {
    std::erase_if(fields_, [&](const Field& field) { return namesEqual(field.first, name); });
}

bool HttpHeaders::contains(std::string_view name) const {
    return get(name).has_value();
}

std::optional<std::string> HttpHeaders::get(std::string_view name) const {
    for (const auto& field : fields_) {
        if (namesEqual(field.first, name)) {
            // Returns a copy, which stays valid when the fields change later.
            return field.second;
        }
    }
    return std::nullopt;
}

std::string HttpHeaders::value(std::string_view name) const {
    // A missing field and one with an empty value look the same here; use get or contains to tell
    // them apart.
    return get(name).value_or(std::string());
}

} // namespace net
