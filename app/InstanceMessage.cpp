/*
 * Builds, writes and reads the one-key JSON dictionary that a sender passes to a running instance.
 * Sending goes from openUrl or push to encode. Receiving goes through decode, which checks the
 * size, the shape of the dictionary and its value, then builds the result with the same two
 * functions. The checks write the reason for a refusal through `problem` without testing the
 * pointer, so it must not be null.
 */
#include "app/InstanceMessage.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace host {

namespace {
constexpr const char* kOpenUrlMessageKey = "open-url";
constexpr const char* kPushMessageKey = "push";
} // namespace

InstanceMessage InstanceMessage::openUrl(std::string url) {
    InstanceMessage message;
    message.kind = Kind::OpenUrl;
    message.url = std::move(url);
    return message;
}

InstanceMessage InstanceMessage::push(fnd::Value payload) {
    InstanceMessage message;
    message.kind = Kind::Push;
    message.payload = std::move(payload);
    return message;
}

// Writes only the field that `kind` selects and does not check it, so an address that decode would
// refuse is still encoded.
std::string InstanceMessage::encode() const {
    fnd::Value wire = fnd::Value::object();
    if (kind == Kind::OpenUrl) {
        wire[kOpenUrlMessageKey] = url;
    } else {
        wire[kPushMessageKey] = payload;
    }
    return fnd::toJson(wire);
}

bool InstanceMessage::isAcceptableUrl(std::string_view url, std::string* problem) {
    if (url.empty()) {
        *problem = "the address is empty";
        return false;
    }
    if (url.size() > kMaximumUrlBytes) {
        *problem = "the address is longer than " + std::to_string(kMaximumUrlBytes) + " bytes";
        return false;
    }
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
        // Plain char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative,
        // count as below 0x20 and be refused.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
    if (control) {
        *problem = "the address holds control characters";
        return false;
    }
    return true;
}

std::optional<fnd::Value> InstanceMessage::parsePayload(std::string_view json, std::string* problem) {
    std::string parseProblem;
    auto payload = fnd::parseJson(json, &parseProblem);
    if (!payload) {
        *problem = "the push payload is not JSON (" + parseProblem + ")";
        return std::nullopt;
    }
    if (!payload->is_object()) {
        *problem = "the push payload is not a JSON dictionary";
        return std::nullopt;
    }
    return payload;
}

std::optional<InstanceMessage> InstanceMessage::decode(std::string_view text, std::string* problem) {
    // Measured before the newline is removed, so the newline counts towards the limit, and before
    // parsing, so an oversized text is not parsed at all.
    if (text.size() > kMaximumBytes) {
        *problem = "the message is longer than " + std::to_string(kMaximumBytes) + " bytes";
        return std::nullopt;
    }
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    std::string parseProblem;
    const auto wire = fnd::parseJson(text, &parseProblem);
    if (!wire) {
        *problem = "the message is not JSON (" + parseProblem + ")";
        return std::nullopt;
    }
    // With both keys present the address would win below and the push would be lost, so exactly
    // one is required. This also gives begin() a key to name at the end.
    if (!wire->is_object() || wire->size() != 1) {
        *problem = R"(the message must be a dictionary with exactly one of "open-url" and "push")";
        return std::nullopt;
    }
    if (const fnd::Value* url = fnd::member(*wire, kOpenUrlMessageKey)) {
        if (!url->is_string()) {
            *problem = "the address is not text";
            return std::nullopt;
        }
        std::string address = url->get<std::string>();
        if (!isAcceptableUrl(address, problem)) {
            return std::nullopt;
        }
        return openUrl(std::move(address));
    }
    if (const fnd::Value* payload = fnd::member(*wire, kPushMessageKey)) {
        if (!payload->is_object()) {
            *problem = "the push payload is not a JSON dictionary";
            return std::nullopt;
        }
        return push(*payload);
    }
    *problem = "unknown message \"" + wire->begin().key() + "\"";
    return std::nullopt;
}

} // namespace host
