#include "Classes/server/Status.h"

#include "Classes/server/RecordReader.h"

namespace {

// A null keeps the client's null mark; anything else that is no number
// (a word, a flag, a list) is unreadable rather than a success.
std::int64_t statusCodeOf(const fnd::Value* code) {
    if (code->is_null()) {
        return RecordReader::integerValue(code);
    }
    return fnd::numericIntegerValue(*code).value_or(Status::kUnreadableCode);
}

} // namespace

std::shared_ptr<Status> Status::initWithDictionary(const KRDataRow& dictionary) {
    if (const fnd::Value* spotStatus = dictionary.find("spot_status")) {
        return std::make_shared<Status>(statusCodeOf(spotStatus), std::nullopt);
    }
    const fnd::Value* code = dictionary.find("status_code");
    const fnd::Value* message = dictionary.find("status_message");
    if (code == nullptr || message == nullptr) {
        return nullptr;
    }
    return std::make_shared<Status>(statusCodeOf(code), RecordReader::textValue(message));
}

Status::Status(std::int64_t statusCode, std::optional<std::string> statusMessage)
    : statusCode_(statusCode), statusMessage_(std::move(statusMessage)) {}

void Status::setStatusMessage(std::optional<std::string> statusMessage) {
    statusMessage_ = std::move(statusMessage);
}

std::string Status::description() const {
    return std::to_string(statusCode_) + " " + statusMessage_.value_or("(null)");
}
