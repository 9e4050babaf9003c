#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Passkey.h"
#include "platform/net/HttpError.h"

namespace gfx {
class Image;
}

namespace net {

class ImageDownload;

// Loads images by address and keeps the ones that decode: decoded in memory
// (up to a byte budget, the least recently used going first) and their bytes
// on disk, one file per address named by its MD5, so that they outlive the
// process (up to a disk budget, the oldest files going first). Only http and
// https addresses are loaded, and only replies with a success status whose
// bytes decode as an image are kept: an error page never stands in for a
// picture.
//
// Transfers run on a shared queue of worker threads; completions run on the
// main loop, never before download() has returned. Start and cancel on the
// main thread; the caches are thread-safe.
class ImageDownloader {
public:
    struct Options {
        // For the transfer, retries excluded.
        double timeoutSeconds = 60;
        // Answer from the caches when the address is there, else load and
        // store; false loads and stores nothing.
        bool useCache = true;
        // The scale the delivered image is shown at.
        double scale = 1;
    };

    struct Result {
        std::string url;
        // Null when no reply arrived or its bytes are not an image.
        std::shared_ptr<gfx::Image> image;
        // The bytes received (or read from the disk cache); empty when the
        // image came from memory.
        std::string data;
        // 0 for an answer from a cache or when no reply arrived.
        int statusCode = 0;
        bool fromCache = false;
        // Set when no reply arrived (a bad address, a refused scheme, a
        // failed or timed-out transfer).
        std::optional<HttpError> error;
    };

    using Completion = std::function<void(const Result&)>;

    ImageDownloader(fnd::Passkey, std::filesystem::path diskFolder, std::size_t memoryCapacityBytes,
                    std::size_t diskCapacityBytes);
    ~ImageDownloader();

    static std::shared_ptr<ImageDownloader> make(std::filesystem::path diskFolder,
                                                 std::size_t memoryCapacityBytes = kDefaultMemoryCapacity,
                                                 std::size_t diskCapacityBytes = kDefaultDiskCapacity);
    // The process-wide downloader, its disk cache in Caches/ImageCache (none
    // when that folder is refused; an empty diskFolder keeps no files). A
    // new one comes when the data home has changed since the last call.
    static std::shared_ptr<ImageDownloader> shared();

    // Loads `url`; the completion runs once on the main thread unless the
    // returned download is cancelled first.
    std::shared_ptr<ImageDownload> download(const std::string& url, Completion completion);
    std::shared_ptr<ImageDownload> download(const std::string& url, Completion completion,
                                            const Options& options);

    // From memory, else from disk; null when the address is not kept.
    std::shared_ptr<gfx::Image> cachedImage(const std::string& url) const;
    void removeCachedImage(const std::string& url);
    void clearMemory();
    void clearDisk();

    // Downloads started and not yet finished on their worker, cancelled
    // ones included (tests wait for them).
    std::size_t activeDownloadCount() const;
    std::size_t memoryUsage() const;
    const std::filesystem::path& diskFolder() const;

    static constexpr std::size_t kDefaultMemoryCapacity = 16u << 20;
    static constexpr std::size_t kDefaultDiskCapacity = 64u << 20;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// One download in progress. Letting go of it does not stop the download.
class ImageDownload {
public:
    // Shared with the worker that runs the download; defined with it.
    struct Flight;

    ImageDownload(fnd::Passkey, std::string url, std::shared_ptr<Flight> flight);
    ~ImageDownload();

    const std::string& url() const { return url_; }
    // Main thread. The completion will not run; a transfer under way stops.
    void cancel();
    bool isCancelled() const;

private:
    std::string url_;
    std::shared_ptr<Flight> flight_;
};

} // namespace net
