/*
 * Builds the JSON text that carries a status beside a method's data, and wraps it as an HTTP
 * reply. The overloads funnel down: reply() calls body(), body() calls make(), and the short forms
 * pass an empty object as data.
 */
#include "tools/standin-server/Envelope.h"

#include <nlohmann/json.hpp>

namespace standin {

nlohmann::json Envelope::make(int code, std::string_view message) {
    return make(code, message, nlohmann::json::object());
}

nlohmann::json Envelope::make(int code, std::string_view message, const nlohmann::json& data) {
    // The copy is a temporary, so it selects the rvalue overload; passing `data` itself would call
    // this overload again without end.
    return make(code, message, nlohmann::json(data));
}

nlohmann::json Envelope::make(int code, std::string_view message, nlohmann::json&& data) {
    // Data that is not an object, such as a list, is dropped whole, because "status" can only be
    // set beside named entries.
    nlohmann::json envelope = data.is_object() ? std::move(data) : nlohmann::json::object();
    envelope["status"] = {{"status_code", code}, {"status_message", std::string(message)}};
    return envelope;
}

std::string Envelope::body(int code, std::string_view message) {
    return body(code, message, nlohmann::json::object());
}

// Texts that came in a request may hold bytes that are not UTF-8; they are
// sent back replaced rather than failing the whole reply.
std::string Envelope::body(int code, std::string_view message, const nlohmann::json& data) {
    return make(code, message, data).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Envelope::body(int code, std::string_view message, nlohmann::json&& data) {
    return make(code, message, std::move(data))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply Envelope::reply(int code, std::string_view message) {
    return reply(code, message, nlohmann::json::object());
}

Reply Envelope::reply(int code, std::string_view message, const nlohmann::json& data, int httpStatus) {
    return reply(code, message, nlohmann::json(data), httpStatus);
}

Reply Envelope::reply(int code, std::string_view message, nlohmann::json&& data, int httpStatus) {
    Reply reply;
    reply.status = httpStatus;
    reply.body = body(code, message, std::move(data));
    return reply;
}

} // namespace standin
