#include "Classes/server/Status.h"

#include "Classes/server/RecordReader.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace {

// A JSON whole number, or the text of one as some replies send it.
bool statusCodeIsWholeNumber(const fnd::Value& value) {
    if (value.is_number_integer()) {
        return true;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) && std::trunc(number) == number;
    }
    if (!value.is_string()) {
        return false;
    }
    const auto& text = value.get_ref<const std::string&>();
    std::int64_t parsed = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    return !text.empty() && error == std::errc() && stop == end;
}

} // namespace

std::shared_ptr<Status> Status::initWithDictionary(const KRDataRow& dictionary) {
    if (const fnd::Value* spotStatus = dictionary.find("spot_status")) {
        return std::make_shared<Status>(RecordReader::integerValue(spotStatus), std::nullopt);
    }
    const fnd::Value* code = dictionary.find("status_code");
    const fnd::Value* message = dictionary.find("status_message");
    if (code == nullptr || message == nullptr) {
        return nullptr;
    }
    auto status =
        std::make_shared<Status>(RecordReader::integerValue(code), RecordReader::textValue(message));
    status->codeIsNumber_ = statusCodeIsWholeNumber(*code);
    return status;
}

Status::Status(std::int64_t statusCode, std::optional<std::string> statusMessage)
    : statusCode_(statusCode), statusMessage_(std::move(statusMessage)) {}

void Status::setStatusMessage(std::optional<std::string> statusMessage) {
    statusMessage_ = std::move(statusMessage);
}

std::string Status::description() const {
    return std::to_string(statusCode_) + " " + statusMessage_.value_or("(null)");
}
