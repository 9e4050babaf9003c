#pragma once

#include <cstdint>

#include "platform/foundation/Value.h"

// The status code of a server reply's envelope, as both readers of the
// queued requests and the session operations take it: "status"."status_code"
// (0 when the status has no code at all), else a top-level "status_code",
// else kNoStatus. Only a number or a numeric text is a code: a word, a flag
// or a null says nothing, least of all that all went well, and reads as
// kNoStatus too.
class KRReplyStatus {
public:
    static constexpr std::int64_t kNoStatus = -2;

    static std::int64_t codeOf(const fnd::Value& reply);
    // The reply carries a status that is unreadable: a "status" that is no
    // dictionary, or a code that is no number. Unlike a reply without any
    // status, which some methods give as their plain answer, it is a failure.
    static bool hasUnreadableStatus(const fnd::Value& reply);
};
