#include "Classes/server/KRReplyStatus.h"

#include <optional>

#include <nlohmann/json.hpp>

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
    if (const fnd::Value* status = fnd::member(reply, "status")) {
        if (!status->is_object()) {
            return {KRReplyStatus::kNoStatus, true};
        }
        const fnd::Value* code = fnd::member(*status, "status_code");
        return code == nullptr ? EnvelopeCode{0, false} : readCode(*code);
    }
    if (const fnd::Value* code = fnd::member(reply, "status_code")) {
        return readCode(*code);
    }
    return {KRReplyStatus::kNoStatus, false};
}

} // namespace

std::int64_t KRReplyStatus::codeOf(const fnd::Value& reply) {
    return readEnvelope(reply).code;
}

bool KRReplyStatus::hasUnreadableStatus(const fnd::Value& reply) {
    return readEnvelope(reply).unreadable;
}
