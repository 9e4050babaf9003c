#pragma once

#include <cstdint>
#include <string_view>

#include "platform/foundation/Value.h"

// The status of a server reply and what it means, for every client of the
// server: the queued requests, the blocking client and the screens built on
// them decide here, and only here, whether a reply is an answer.
//
// The code is "status"."status_code" (0 when the status has no code at all),
// else a top-level "status_code", else kNoStatus. Only a number or a numeric
// text is a code: a word, a flag or a null says nothing, least of all that
// all went well, and reads as kNoStatus too.
class KRReplyStatus {
public:
    static constexpr std::int64_t kSuccess = 0;
    static constexpr std::int64_t kNoData = 6;
    static constexpr std::int64_t kNoStatus = -2;

    static std::int64_t codeOf(const fnd::Value& reply);
    // The reply carries a status that is unreadable: a "status" that is no
    // dictionary, or a code that is no number.
    static bool hasUnreadableStatus(const fnd::Value& reply);

    // A code that answers the request: success, or "no data" (an answer that
    // there is nothing).
    static bool isAnswerCode(std::int64_t code);
    // Whether a reply is an answer to show and to keep. `code` is the status
    // the client holds for `reply` (a code of its own where it made one);
    // `method` is the server method, "service/method" under the REST root
    // (the root itself may lead). A reply without any status is a failure
    // (an error page turned into JSON, a proxy's or another server's reply),
    // except from a method that answers with its data alone.
    static bool isAnswer(std::int64_t code, const fnd::Value& reply, std::string_view method);
    // The methods whose plain answer carries no status beside its data:
    // "profile/getContainer", which answers with the saved map itself.
    static bool answersWithoutStatus(std::string_view method);
};
