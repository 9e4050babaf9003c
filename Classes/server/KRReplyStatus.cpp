/*
 * Finds the status code in a JSON reply and decides whether the reply counts as an answer. codeOf
 * and hasUnreadableStatus both go through readEnvelope, so they judge the same member. isAnswer
 * takes the code from its caller and inspects the reply only when that code is kNoStatus.
 */
#include "Classes/server/KRReplyStatus.h"

#include <algorithm>
#include <array>
#include <optional>

#include <nlohmann/json.hpp>

#include "Classes/server/KRServerConstants.h"

namespace {

struct EnvelopeCode {
    std::int64_t code;
    bool unreadable;
};

EnvelopeCode readCode(const fnd::Value& code) {
    const std::optional<std::int64_t> number = fnd::numericIntegerValue(code);
    return number ? EnvelopeCode{*number, false} : EnvelopeCode{KRReplyStatus::kNoStatus, true};
}

EnvelopeCode readEnvelope(const fnd::Value& reply) {
    if (!reply.is_object()) {
        return {KRReplyStatus::kNoStatus, false};
    }
    // A "status" member settles the matter, and a top-level code beside it is ignored: {"status":
    // {}, "status_code": 6} reads as 0, not 6.
    if (const fnd::Value* status = fnd::member(reply, "status")) {
        if (!status->is_object()) {
            return {KRReplyStatus::kNoStatus, true};
        }
        const fnd::Value* code = fnd::member(*status, "status_code");
        return code == nullptr ? EnvelopeCode{KRReplyStatus::kSuccess, false} : readCode(*code);
    }
    if (const fnd::Value* code = fnd::member(reply, "status_code")) {
        return readCode(*code);
    }
    return {KRReplyStatus::kNoStatus, false};
}

bool hasAnyStatus(const fnd::Value& reply) {
    return fnd::member(reply, "status") != nullptr || fnd::member(reply, "status_code") != nullptr;
}

} // namespace

std::int64_t KRReplyStatus::codeOf(const fnd::Value& reply) {
    return readEnvelope(reply).code;
}

bool KRReplyStatus::hasUnreadableStatus(const fnd::Value& reply) {
    return readEnvelope(reply).unreadable;
}

bool KRReplyStatus::isAnswerCode(std::int64_t code) {
    return code == kSuccess || code == kNoData;
}

bool KRReplyStatus::isAnswer(std::int64_t code, const fnd::Value& reply, std::string_view method) {
    if (isAnswerCode(code)) {
        return true;
    }
    // An unreadable status also reads as kNoStatus, so hasAnyStatus is needed to keep such a reply
    // from passing as one without a status.
    return code == kNoStatus && reply.is_object() && !hasAnyStatus(reply) && answersWithoutStatus(method);
}

bool KRReplyStatus::answersWithoutStatus(std::string_view method) {
    static constexpr std::array<std::string_view, 1> kMethodsWithoutStatus{"profile/getContainer"};
    // With or without the root the method must then match in full:
    // "krengine/rest/profile/getContainer" is cut to "profile/getContainer".
    if (method.starts_with(KRServerConstants::restRoot)) {
        method.remove_prefix(std::string_view(KRServerConstants::restRoot).size());
    }
    return std::ranges::find(kMethodsWithoutStatus, method) != kMethodsWithoutStatus.end();
}
