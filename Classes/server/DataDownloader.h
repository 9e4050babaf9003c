#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Passkey.h"
#include "platform/net/HttpError.h"

namespace net {
class HttpRequest;
}

// Loads one address into memory and hands the bytes (or the error) to a
// completion on the main thread. The HTTP status is not examined: an error
// page's body arrives as data.
class DataDownloader : public std::enable_shared_from_this<DataDownloader> {
public:
    using Completion =
        std::function<void(std::optional<std::string> data, std::optional<net::HttpError> error)>;

    static std::shared_ptr<DataDownloader> init();
    explicit DataDownloader(fnd::Passkey) {}

    // Starts `request` (its address, headers and time-out as the caller set
    // them); the completion runs once, unless the download is cancelled.
    void fetchDataWithRequest(std::shared_ptr<net::HttpRequest> request, Completion completionHandler);
    void cancelConnection();
    bool isRunning() const { return isRunning_; }
    const std::string& responseData() const { return responseData_; }

private:
    void finish(std::optional<std::string> data, std::optional<net::HttpError> error);

    std::string responseData_;
    bool isRunning_ = false;
    Completion completionBlock_;
    std::shared_ptr<net::HttpRequest> dataConnection_;
};
