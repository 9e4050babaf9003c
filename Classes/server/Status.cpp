#include "Classes/server/Status.h"

#include "Classes/server/RecordReader.h"

std::shared_ptr<Status> Status::initWithDictionary(const KRDataRow& dictionary) {
    if (const fnd::Value* spotStatus = dictionary.find("spot_status")) {
        return std::make_shared<Status>(RecordReader::integerValue(spotStatus), std::nullopt);
    }
    const fnd::Value* code = dictionary.find("status_code");
    const fnd::Value* message = dictionary.find("status_message");
    if (code == nullptr || message == nullptr) {
        return nullptr;
    }
    return std::make_shared<Status>(RecordReader::integerValue(code), RecordReader::textValue(message));
}

Status::Status(std::int64_t statusCode, std::optional<std::string> statusMessage)
    : statusCode_(statusCode), statusMessage_(std::move(statusMessage)) {}

void Status::setStatusMessage(std::optional<std::string> statusMessage) {
    statusMessage_ = std::move(statusMessage);
}

std::string Status::description() const {
    return std::to_string(statusCode_) + " " + statusMessage_.value_or("(null)");
}
