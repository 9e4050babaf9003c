/*
 * Answers a request for a picture from the nearest place that has it. download() checks the
 * address and the memory cache on the caller's thread; what is left goes to a worker as an
 * ImageDownloadOperation, which tries the disk and then the network. Both paths end in
 * answerOnMainLoop. State holds the caches and is shared by the downloader and its operations,
 * while a Flight links one handle to its worker for cancelling. State's mutex guards the memory
 * cache alone; file work runs outside it.
 */
#include "platform/net/ImageDownloader.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/RedirectPolicy.h"
#include "platform/net/ReplyLimits.h"

namespace net {

namespace {

fnd::OperationQueue& imageQueue() {
    // Never destroyed: downloads may still finish while the process exits.
    static auto* queue = [] {
        auto* made = new fnd::OperationQueue("ImageDownloader", 4);
        // Every download answers on the main loop: one still queued behind
        // others is work the application waits for.
        made->setCountsAsMainLoopWork(true);
        return made;
    }();
    return *queue;
}

std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return {};
    }
    return fnd::TextCase::lower(url.substr(0, colon));
}

std::optional<HttpError> problemWithAddress(const std::string& url) {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) {
        return HttpError{HttpError::Code::InvalidUrl, "not an absolute URL: " + fnd::Log::redact(url)};
    }
    if (scheme != "http" && scheme != "https") {
        return HttpError{HttpError::Code::UnsupportedScheme,
                         "only http and https are allowed, not " + scheme};
    }
    return std::nullopt;
}

// What an image counts for in the memory budget: four bytes a pixel, however small its file was,
// so 256 by 256 pixels count as 262144.
std::size_t imageBytes(const gfx::Image& image) {
    return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}

// Returns the same object when there is nothing to change, which covers a null image and a scale
// of zero or less.
std::shared_ptr<gfx::Image> atScale(const std::shared_ptr<gfx::Image>& image, double scale) {
    if (!image || scale <= 0 || image->scale() == scale) {
        return image;
    }
    return image->withScale(scale);
}

} // namespace

// The flag is atomic so that it can be polled without the mutex; the mutex is for the places where
// flag and request must be seen together.
struct ImageDownload::Flight {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    // Null except while transfer() runs it; at other times cancel() has just the flag to set.
    std::shared_ptr<HttpRequest> request;
};

// Operations hold their own shared_ptr to this, so a downloader can be dropped while its transfers
// still finish and store.
struct ImageDownloader::State {
    State(std::filesystem::path folder, std::size_t memoryCapacity, std::size_t diskCapacity)
        : folder(std::move(folder)), memoryCapacity(memoryCapacity), diskCapacity(diskCapacity) {}

    struct MemoryEntry {
        std::string url;
        std::shared_ptr<gfx::Image> image;
        // Kept with the entry so that forgetInMemory subtracts exactly what putInMemory added.
        std::size_t bytes;
    };

    const std::filesystem::path folder;
    const std::size_t memoryCapacity;
    const std::size_t diskCapacity;
    std::atomic<std::size_t> active{0};

    mutable std::mutex mutex;
    // Most recently used first.
    mutable std::list<MemoryEntry> memory;
    mutable std::unordered_map<std::string, std::list<MemoryEntry>::iterator> memoryIndex;
    std::size_t memoryUsage = 0;

    // Without a folder (its place in the caches was refused) nothing is kept on disk.
    bool keepsFiles() const { return !folder.empty(); }
    // The digest gives a name of fixed length without slashes, whatever characters the address
    // holds.
    std::filesystem::path fileFor(const std::string& url) const { return folder / fnd::Md5::hexDigest(url); }

    std::shared_ptr<gfx::Image> fromMemory(const std::string& url) const {
        std::scoped_lock lock(mutex);
        const auto found = memoryIndex.find(url);
        if (found == memoryIndex.end()) {
            return nullptr;
        }
        // Relinks the node without copying it. List iterators survive a splice, so the index needs
        // no update; the list is mutable because this const lookup reorders it.
        memory.splice(memory.begin(), memory, found->second);
        return found->second->image;
    }

    void putInMemory(const std::string& url, const std::shared_ptr<gfx::Image>& image) {
        const std::size_t bytes = imageBytes(*image);
        std::scoped_lock lock(mutex);
        // The old entry goes even when the new image proves too big to keep: an outdated picture
        // must not answer for this address, and leaving it listed would count its bytes twice.
        forgetInMemory(url);
        if (bytes > memoryCapacity) {
            return;
        }
        memory.push_front({url, image, bytes});
        memoryIndex[url] = memory.begin();
        memoryUsage += bytes;
        // The new entry is at the front and fits by itself, so the loop stops before reaching it.
        // With a capacity of 100 and 50 and 30 held, adding 40 makes 120; dropping the 30 at the
        // back leaves 90.
        while (memoryUsage > memoryCapacity && !memory.empty()) {
            // The reference passed lives in the entry being dropped, so forgetInMemory may read it
            // only before it erases.
            forgetInMemory(memory.back().url);
        }
    }

    // With the lock held.
    void forgetInMemory(const std::string& url) {
        const auto found = memoryIndex.find(url);
        if (found == memoryIndex.end()) {
            return;
        }
        memoryUsage -= found->second->bytes;
        memory.erase(found->second);
        memoryIndex.erase(found);
    }

    // A file that no longer decodes (cut short, tampered with) is removed.
    std::shared_ptr<gfx::Image> fromDisk(const std::string& url, std::string* bytes) const {
        if (!keepsFiles()) {
            return nullptr;
        }
        const auto path = fileFor(url);
        auto data = fnd::AtomicFile::readPrivate(path);
        if (!data) {
            return nullptr;
        }
        auto image = gfx::Image::fromData(*data);
        if (!image) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return nullptr;
        }
        // Filled only after a successful decode, so that a miss leaves the caller's string
        // untouched. cachedImage passes null because it wants the picture alone.
        if (bytes) {
            *bytes = std::move(*data);
        }
        return image;
    }

    void putOnDisk(const std::string& url, const std::string& bytes) {
        const auto path = fileFor(url);
        // With no folder the path is a bare relative name, so keepsFiles() must be tested before
        // the write. A file over the whole budget is refused here because trimDisk would not
        // remove it.
        if (!keepsFiles() || bytes.size() > diskCapacity || !fnd::AtomicFile::write(path, bytes)) {
            return;
        }
        trimDisk(path);
    }

    // The oldest files go first; the one just written stays, whatever the
    // file system's clock resolution makes of its date.
    void trimDisk(const std::filesystem::path& kept) const {
        struct File {
            std::filesystem::path path;
            std::uintmax_t size;
            std::filesystem::file_time_type time;
        };
        std::vector<File> files;
        std::uintmax_t total = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::error_code entryError;
            if (!entry.is_regular_file(entryError) || entry.path() == kept) {
                continue;
            }
            File file{entry.path(), entry.file_size(entryError), entry.last_write_time(entryError)};
            if (!entryError) {
                total += file.size;
                files.push_back(std::move(file));
            }
        }
        std::error_code keptError;
        const std::uintmax_t keptSize = std::filesystem::file_size(kept, keptError);
        // The new file counts towards the total though it is no candidate for removal. With 100
        // allowed, 40 just written and 50 and 30 already there, the total is 120; if the 50 is the
        // oldest, removing it leaves 70 and the loop ends.
        total += keptError ? 0 : keptSize;
        if (total <= diskCapacity) {
            return;
        }
        std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
        for (const File& file : files) {
            if (total <= diskCapacity) {
                break;
            }
            std::error_code ignored;
            if (std::filesystem::remove(file.path, ignored)) {
                // Only a file really removed lowers the total; after a failure the next oldest is
                // tried.
                total -= file.size;
            }
        }
    }
};

namespace {

// Counts a download as active from its start until the last piece of work
// that carries it is gone: its answer ran on the main loop, or was dropped
// with the loop's pending work, or never got posted.
class ActiveDownload {
public:
    explicit ActiveDownload(std::shared_ptr<ImageDownloader::State> state) : state_(std::move(state)) {
        state_->active.fetch_add(1);
    }
    ~ActiveDownload() { state_->active.fetch_sub(1); }
    // A copy would lower the count a second time, so the object is shared by pointer.
    ActiveDownload(const ActiveDownload&) = delete;
    ActiveDownload& operator=(const ActiveDownload&) = delete;

private:
    std::shared_ptr<ImageDownloader::State> state_;
};

// Runs the completion on the main loop unless the download was cancelled by then.
void answerOnMainLoop(std::shared_ptr<ActiveDownload> active, std::shared_ptr<ImageDownload::Flight> flight,
                      ImageDownloader::Completion completion, ImageDownloader::Result result) {
    // The lambda owns all it needs, since its creator may be gone when it runs. It never reads
    // active: destroying the lambda is what lets go of the count.
    fnd::MainLoop::main().post([active = std::move(active), flight = std::move(flight),
                                completion = std::move(completion), result = std::move(result)] {
        // Tested when the answer runs, not when it is posted, because cancel() may come while it
        // waits in the loop. An empty completion is allowed.
        if (!flight->cancelled && completion) {
            completion(result);
        }
    });
}

class ImageDownloadOperation : public fnd::Operation {
public:
    ImageDownloadOperation(fnd::Passkey key, std::shared_ptr<ImageDownloader::State> state,
                           std::shared_ptr<ActiveDownload> active,
                           std::shared_ptr<ImageDownload::Flight> flight, std::string url,
                           ImageDownloader::Options options, ImageDownloader::Completion completion)
        : fnd::Operation(key), state_(std::move(state)), active_(std::move(active)),
          flight_(std::move(flight)), url_(std::move(url)), options_(options),
          completion_(std::move(completion)) {}

protected:
    void main() override {
        ImageDownloader::Result result;
        result.url = url_;
        // A download cancelled in the queue skips disk and network but still posts its answer,
        // which the flag then silences.
        if (!flight_->cancelled && !(options_.useCache && answerFromDisk(result))) {
            transfer(result);
        }
        // Done after the caches are filled, so they keep the picture as decoded and one entry
        // serves requests at different scales.
        result.image = atScale(result.image, options_.scale);
        // active_ is moved so that this operation, however long it is still held, no longer keeps
        // the download counted.
        answerOnMainLoop(std::move(active_), flight_, std::move(completion_), std::move(result));
    }

private:
    bool answerFromDisk(ImageDownloader::Result& result) {
        auto image = state_->fromDisk(url_, &result.data);
        if (!image) {
            return false;
        }
        state_->putInMemory(url_, image);
        result.image = std::move(image);
        result.fromCache = true;
        return true;
    }

    void transfer(ImageDownloader::Result& result) {
        auto request = HttpRequest::make(url_);
        request->setTimeoutSeconds(options_.timeoutSeconds);
        request->setMaximumResponseBytes(ReplyLimits::kImage);
        // Pictures come from hosts that hand over to others, and their
        // addresses carry no credentials.
        request->setRedirectPolicy(RedirectPolicy::AnyOrigin);
        request->setCachePolicy(CachePolicy::DoNotReadFromNorWriteToCache);
        request->setDownloadCache(nullptr);
        {
            std::scoped_lock lock(flight_->mutex);
            // Closes the race with cancel(), which sets the flag and reads the request under the
            // same mutex: either the flag is seen here and nothing starts, or cancel() finds the
            // request.
            if (flight_->cancelled) {
                return;
            }
            flight_->request = request;
        }
        // Blocks this worker, so the mutex must be free by now: cancel() needs it to reach the
        // request.
        request->startSynchronous();
        {
            std::scoped_lock lock(flight_->mutex);
            flight_->request.reset();
        }
        if (request->error()) {
            result.error = request->error();
            return;
        }
        result.statusCode = request->responseStatusCode();
        result.data = request->responseData();
        // Decoded whatever the status: a 404 that carries a valid picture is delivered with its
        // status but not cached. Bytes that do not decode leave the image null and the error
        // unset.
        result.image = gfx::Image::fromData(result.data);
        const bool success = result.statusCode >= 200 && result.statusCode < 300;
        if (result.image && success && options_.useCache && !flight_->cancelled) {
            state_->putInMemory(url_, result.image);
            state_->putOnDisk(url_, result.data);
        }
    }

    std::shared_ptr<ImageDownloader::State> state_;
    std::shared_ptr<ActiveDownload> active_;
    std::shared_ptr<ImageDownload::Flight> flight_;
    std::string url_;
    ImageDownloader::Options options_;
    ImageDownloader::Completion completion_;
};

} // namespace

// ---- ImageDownloader ----------------------------------------------------------------------

ImageDownloader::ImageDownloader(fnd::Passkey, std::filesystem::path diskFolder,
                                 std::size_t memoryCapacityBytes, std::size_t diskCapacityBytes)
    : state_(std::make_shared<State>(std::move(diskFolder), memoryCapacityBytes, diskCapacityBytes)) {}

ImageDownloader::~ImageDownloader() = default;

std::shared_ptr<ImageDownloader> ImageDownloader::make(std::filesystem::path diskFolder,
                                                       std::size_t memoryCapacityBytes,
                                                       std::size_t diskCapacityBytes) {
    return fnd::make<ImageDownloader>(std::move(diskFolder), memoryCapacityBytes, diskCapacityBytes);
}

// The lock spans test and replacement, so simultaneous first calls get the same downloader.
// Callers that hold the previous one after a change of generation keep it, with its own caches and
// folder.
std::shared_ptr<ImageDownloader> ImageDownloader::shared() {
    static std::mutex mutex;
    static std::shared_ptr<ImageDownloader> downloader;
    static std::uint64_t downloaderHomeGeneration = 0;
    std::scoped_lock lock(mutex);
    const std::uint64_t generation = fnd::AppDirectories::homeGeneration();
    if (!downloader || downloaderHomeGeneration != generation) {
        downloader = make(fnd::AppDirectories::cachesFolder("ImageCache").value_or(std::filesystem::path()));
        downloaderHomeGeneration = generation;
    }
    return downloader;
}

std::shared_ptr<ImageDownload> ImageDownloader::download(const std::string& url, Completion completion) {
    return download(url, std::move(completion), Options{});
}

std::shared_ptr<ImageDownload> ImageDownloader::download(const std::string& url, Completion completion,
                                                         const Options& options) {
    auto flight = std::make_shared<ImageDownload::Flight>();
    auto handle = fnd::make<ImageDownload>(url, flight);
    // Counted from here, on the caller's thread, and so also while waiting in the queue.
    auto active = std::make_shared<ActiveDownload>(state_);

    // Answers that need no worker still arrive on a later turn of the loop,
    // as a transfer's would.
    const auto answerNow = [&](Result result) {
        // Moves out of the locals it captured by reference, so it may run at most once a call;
        // each use is followed by a return.
        answerOnMainLoop(std::move(active), flight, std::move(completion), std::move(result));
    };
    if (auto problem = problemWithAddress(url)) {
        fnd::Log::warning("image downloader: " + problem->description());
        answerNow(Result{url, nullptr, {}, 0, false, std::move(problem)});
        return handle;
    }
    if (options.useCache) {
        // Memory is tried here and the disk on the worker, which keeps file reading and decoding
        // off the caller's thread.
        if (auto image = state_->fromMemory(url)) {
            answerNow(Result{url, atScale(image, options.scale), {}, 0, true, std::nullopt});
            return handle;
        }
    }
    imageQueue().addOperation(fnd::make<ImageDownloadOperation>(state_, std::move(active), flight, url,
                                                                options, std::move(completion)));
    return handle;
}

// Works wholly on the caller's thread: a miss in memory reads and decodes the file there. No
// request's scale is applied.
std::shared_ptr<gfx::Image> ImageDownloader::cachedImage(const std::string& url) const {
    if (auto image = state_->fromMemory(url)) {
        return image;
    }
    auto image = state_->fromDisk(url, nullptr);
    if (image) {
        state_->putInMemory(url, image);
    }
    return image;
}

void ImageDownloader::removeCachedImage(const std::string& url) {
    {
        std::scoped_lock lock(state_->mutex);
        state_->forgetInMemory(url);
    }
    if (state_->keepsFiles()) {
        std::error_code ignored;
        std::filesystem::remove(state_->fileFor(url), ignored);
    }
}

void ImageDownloader::clearMemory() {
    std::scoped_lock lock(state_->mutex);
    // List, index and usage change together under the lock. Images already handed out live on
    // through their own pointers.
    state_->memory.clear();
    state_->memoryIndex.clear();
    state_->memoryUsage = 0;
}

void ImageDownloader::clearDisk() {
    if (state_->keepsFiles()) {
        std::error_code ignored;
        std::filesystem::remove_all(state_->folder, ignored);
    }
}

std::size_t ImageDownloader::activeDownloadCount() const {
    return state_->active.load();
}

std::size_t ImageDownloader::memoryUsage() const {
    std::scoped_lock lock(state_->mutex);
    return state_->memoryUsage;
}

// Needs no lock, as the path is const; the reference is good for as long as the State lives.
const std::filesystem::path& ImageDownloader::diskFolder() const {
    return state_->folder;
}

// ---- ImageDownload ----------------------------------------------------------------------------

ImageDownload::ImageDownload(fnd::Passkey, std::string url, std::shared_ptr<Flight> flight)
    : url_(std::move(url)), flight_(std::move(flight)) {}

ImageDownload::~ImageDownload() = default;

void ImageDownload::cancel() {
    std::shared_ptr<HttpRequest> request;
    {
        std::scoped_lock lock(flight_->mutex);
        flight_->cancelled = true;
        request = flight_->request;
    }
    if (request) {
        // Called on a pointer of its own with the mutex released, so that the worker can take the
        // mutex and reset its copy meanwhile.
        request->cancel();
    }
}

// Tells that cancel() was called, not that the worker has finished.
bool ImageDownload::isCancelled() const {
    return flight_->cancelled;
}

} // namespace net
