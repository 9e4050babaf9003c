#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// HTTP header fields in the order they were added. Names compare without
// regard to case, as HTTP wants; the spelling first given is kept for sending.
class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    // Replaces every field of that name by one field.
    void set(std::string_view name, std::string value);
    // Keeps earlier fields of the same name (Set-Cookie, Vary).
    void add(std::string name, std::string value);
    void remove(std::string_view name);
    void clear() { fields_.clear(); }

    bool contains(std::string_view name) const;
    // The first field of that name.
    std::optional<std::string> get(std::string_view name) const;
    // The first field of that name, or the empty text.
    std::string value(std::string_view name) const;

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    std::size_t size() const { return fields_.size(); }

    static bool namesEqual(std::string_view a, std::string_view b);

private:
    std::vector<Field> fields_;
};

} // namespace net
