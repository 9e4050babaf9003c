#include "tools/standin-server/Envelope.h"

#include <nlohmann/json.hpp>

namespace standin {

nlohmann::json Envelope::make(int code, std::string_view message) {
    return make(code, message, nlohmann::json::object());
}

nlohmann::json Envelope::make(int code, std::string_view message, const nlohmann::json& data) {
    nlohmann::json envelope = data.is_object() ? data : nlohmann::json::object();
    envelope["status"] = {{"status_code", code}, {"status_message", std::string(message)}};
    return envelope;
}

std::string Envelope::body(int code, std::string_view message) {
    return make(code, message).dump();
}

std::string Envelope::body(int code, std::string_view message, const nlohmann::json& data) {
    return make(code, message, data).dump();
}

Reply Envelope::reply(int code, std::string_view message) {
    return reply(code, message, nlohmann::json::object());
}

Reply Envelope::reply(int code, std::string_view message, const nlohmann::json& data, int httpStatus) {
    Reply reply;
    reply.status = httpStatus;
    reply.body = body(code, message, data);
    return reply;
}

} // namespace standin
