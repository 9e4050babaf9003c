#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"

// The status of a synchronous-client reply: the server's code (0 is success)
// and its message. Spot rows carry their station status as "spot_status"
// without a message.
class Status {
public:
    // The code of a status whose code is no number: the client's code for a
    // reply without a usable status, never mistaken for success.
    static constexpr std::int64_t kUnreadableCode = -2;

    // From "spot_status" (any value, a JSON null included) without a message;
    // else from "status_code" with "status_message" when both are there; else
    // none. A null code reads as the null mark -9999, a code that is neither
    // a number nor a numeric text as kUnreadableCode.
    static std::shared_ptr<Status> initWithDictionary(const KRDataRow& dictionary);

    Status() = default;
    Status(std::int64_t statusCode, std::optional<std::string> statusMessage);

    std::int64_t statusCode() const { return statusCode_; }
    void setStatusCode(std::int64_t statusCode) { statusCode_ = statusCode; }
    const std::optional<std::string>& statusMessage() const { return statusMessage_; }
    void setStatusMessage(std::optional<std::string> statusMessage);

    // "<code> <message>", for console lines.
    std::string description() const;

private:
    std::int64_t statusCode_ = 0;
    std::optional<std::string> statusMessage_;
};
