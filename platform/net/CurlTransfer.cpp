/*
 * Performs blocking HTTP transfers with libcurl, following redirects itself. perform() counts
 * itself in flight, sets up one handle and runs it once per hop; libcurl meanwhile calls back into
 * collectHeaderLine(), appendBody() and checkCancelled(), which share a TransferState. A callback
 * that stops the transfer leaves a flag there, and perform() reads the flags before libcurl's own
 * code. A streaming request gets its head and body through the caller's functions, another one in
 * the Reply. stopAllTransfers() sets a process-wide flag that the callbacks poll, then waits for
 * the count to reach zero.
 */
#include "platform/net/CurlTransfer.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

#include <curl/curl.h>

#include "platform/foundation/Log.h"
#include "platform/net/GzipDecoder.h"
#include "platform/net/UrlOrigin.h"

namespace net {

namespace {

// Counted under a lock as well, so that stopAllTransfers() can wait for the
// count to reach zero. Never destroyed: workers may still be counting while
// the process exits.
struct InFlight {
    std::atomic<int> count{0};
    // Atomic because shouldStop() and perform() read it without taking the mutex.
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::condition_variable drained;
};

InFlight& inFlight() {
    static auto* state = new InFlight;
    return *state;
}

// Holds a place in the count for the length of one perform().
class InFlightGuard {
public:
    InFlightGuard() {
        std::scoped_lock lock(inFlight().mutex);
        ++inFlight().count;
    }
    ~InFlightGuard() {
        // The lock keeps the last decrement from falling between the waiter's test of the count
        // and its sleep, where the notification would be lost.
        std::scoped_lock lock(inFlight().mutex);
        if (--inFlight().count == 0) {
            inFlight().drained.notify_all();
        }
    }
    InFlightGuard(const InFlightGuard&) = delete;
    InFlightGuard& operator=(const InFlightGuard&) = delete;
};

// Redirect targets are checked by redirectStep() as well, so a server cannot
// send us to file: or ftp:.
constexpr const char* kAllowedProtocols = "http,https";
constexpr long kMaximumRedirects = 10;
constexpr const char* kUserAgent = "Velmora";

struct CurlHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

bool ensureCurlInitialised() {
    // A function-local static is initialised once even when several threads arrive together. A
    // failure is remembered too, and later calls do not try again.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

// Lives on perform()'s stack for the whole loop and refers to its request and reply. The three
// flags tell apart stops that libcurl would report with general error codes.
struct TransferState {
    const CurlTransfer::Request& request;
    CurlTransfer::Reply& reply;
    CURL* handle = nullptr;
    bool stoppedByCancel = false;
    bool stoppedByCaller = false;
    bool bodyTooLarge = false;
    // Body bytes handed to Request::onBody.
    std::size_t streamed = 0;

    bool shouldStop() {
        // Once set, the flag stays set and isCancelled is not asked again, so a cancel seen in one
        // callback still stands when perform() looks.
        if (!stoppedByCancel &&
            (inFlight().stopped.load() || (request.isCancelled && request.isCancelled()))) {
            stoppedByCancel = true;
        }
        return stoppedByCancel;
    }
};

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Receives a piece of the body and either hands it to onBody or appends it to the reply. Returning
// CURL_WRITEFUNC_ERROR ends the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    if (state->shouldStop()) {
        return CURL_WRITEFUNC_ERROR;
    }
    const std::size_t length = size * count;
    const std::size_t received = state->request.streams() ? state->streamed : state->reply.body.size();
    // Compares with the room left instead of adding, which could overflow: with a limit of 100 and
    // 90 received, 10 more bytes pass and 11 do not. The min() keeps the subtraction from wrapping
    // below zero.
    if (length > state->request.maximumBodyBytes - std::min(received, state->request.maximumBodyBytes)) {
        state->bodyTooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (state->request.streams()) {
        state->streamed += length;
        if (!state->request.onBody(std::string_view(data, length))) {
            state->stoppedByCaller = true;
            return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }
    state->reply.body.append(data, length);
    return length;
}

// Gets one header line per call, line ending included. Returning a number other than the line's
// length makes libcurl stop.
size_t collectHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const std::string_view line(data, size * count);
    // Each status line starts a new response (a redirect, a 100 Continue):
    // only the last response's fields describe the body we keep.
    if (line.starts_with("HTTP/")) {
        state->reply.headers.clear();
        state->reply.body.clear();
    } else if (trimmed(line).empty() && state->request.streams()) {
        // The end of a head; an interim one (100 Continue) has another after it.
        long status = 0;
        curl_easy_getinfo(state->handle, CURLINFO_RESPONSE_CODE, &status);
        // A status below 200 is an interim head, so onHead waits for the final one; it is called
        // before onBody sees that reply's first bytes.
        if (status >= 200 && !state->request.onHead(static_cast<int>(status), state->reply.headers)) {
            state->stoppedByCaller = true;
            return 0;
        }
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        state->reply.headers.add(std::string(trimmed(line.substr(0, colon))),
                                 std::string(trimmed(line.substr(colon + 1))));
    }
    return size * count;
}

// A transfer's connection is no process's but this one's: a copy of it in a
// process started meanwhile (the web engine's helpers are) would hold the
// server's connection open after the transfer has let go of it.
curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* address) {
    // Setting the flag in the same call that creates the socket leaves no moment in which another
    // thread could start a process that inherits it.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// libcurl calls this while no data moves as well, so a cancel also takes effect during a connect
// or a stalled reply. A non-zero result aborts the transfer.
int checkCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<TransferState*>(user)->shouldStop() ? 1 : 0;
}

// Builds the header lines for libcurl, which keeps the pointer and makes no copy: the list must
// outlive the last hop.
CurlList makeHeaderList(const CurlTransfer::Request& request) {
    curl_slist* list = nullptr;
    auto append = [&list](const std::string& line) {
        // curl_slist_append() returns null on failure and leaves the old list intact; assigning
        // that null would leak the lines gathered so far.
        if (auto* longer = curl_slist_append(list, line.c_str())) {
            list = longer;
        }
    };
    for (const auto& [name, value] : request.headers.fields()) {
        // libcurl sends "Name;" as a field with an empty value; "Name:" would remove it.
        append(value.empty() ? name + ";" : name + ": " + value);
    }
    // A body makes libcurl ask for 100 Continue first, which costs a round trip
    // and which some servers never answer.
    if (!request.body.empty() && !request.headers.contains("Expect")) {
        append("Expect:");
    }
    return CurlList(list);
}

// Chooses the libcurl options for the method. GET and HEAD send no body, even if the request has
// one. POST sends one even when it is empty; other methods send one only when it is not, with
// their own name in place of POST.
void setMethodAndBody(CURL* handle, const CurlTransfer::Request& request) {
    const std::string& method = request.method;
    if (method.empty() || method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        return;
    }
    if (method != "POST") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (method == "POST" || !request.body.empty()) {
        // The explicit size lets the body hold zero bytes. libcurl does not copy POSTFIELDS, so
        // request.body must stay unchanged until the transfer ends.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    }
}

void setTimeout(CURL* handle, double seconds) {
    if (seconds <= 0) {
        return;
    }
    // To libcurl a timeout of 0 means its default, so 0.0004 seconds, which truncates to 0
    // milliseconds, is raised to 1. Each hop is a transfer of its own and gets the full time
    // again.
    const long milliseconds = std::max(1L, static_cast<long>(seconds * 1000.0));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, milliseconds);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, milliseconds);
}

// Sorts libcurl's codes into the caller's error kinds; those without a case, such as failed
// lookups, connects or TLS handshakes, count as connection failures.
HttpError::Code errorCodeFor(CURLcode code) {
    switch (code) {
    case CURLE_URL_MALFORMAT:
        return HttpError::Code::InvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpError::Code::UnsupportedScheme;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::Code::TimedOut;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpError::Code::TooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpError::Code::ReplyTooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpError::Code::Cancelled;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNKNOWN_OPTION:
        return HttpError::Code::Internal;
    default:
        return HttpError::Code::ConnectionFailure;
    }
}

// False when the decoded body would pass the request's limit.
bool decodeContentEncoding(CurlTransfer::Reply& reply, std::size_t maximumBytes) {
    const auto encoding = reply.headers.get("Content-Encoding");
    // A streamed reply has an empty body here and passes straight through, its bytes having been
    // decoded by libcurl.
    if (!encoding || !GzipDecoder::handles(trimmed(*encoding)) || reply.body.empty()) {
        return true;
    }
    auto decoded = GzipDecoder::decode(reply.body, maximumBytes);
    if (!decoded.failure) {
        // The Content-Encoding field stays in the headers although the body is now plain, so a
        // caller must not decode by it again.
        reply.body = std::move(decoded.bytes);
    } else if (*decoded.failure == GzipDecoder::Failure::TooLarge) {
        return false;
    } else {
        // The raw bytes still go to the caller, whose parser reports them.
        fnd::Log::warning("http: cannot decode the " + *encoding + " body of " +
                          fnd::Log::redact(reply.finalUrl));
    }
    return true;
}

bool isRedirectStatus(int status) {
    // 304 is not among them: it answers a revalidation and names no new place.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Other methods get the redirect itself as their reply, so a request that may change something is
// not repeated at another address.
bool followsRedirects(const std::string& method) {
    return method.empty() || method == "GET" || method == "HEAD";
}

// With following turned off, libcurl still works out where it would have gone, with a relative
// Location resolved against the current URL. Without a Location the target is null and the reply
// counts as final.
std::optional<std::string> redirectTarget(CURL* handle, const CurlTransfer::Reply& reply) {
    const char* target = nullptr;
    if (!isRedirectStatus(reply.statusCode) ||
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || target == nullptr) {
        return std::nullopt;
    }
    return std::string(target);
}

void readReplyFacts(CURL* handle, CurlTransfer::Reply& reply) {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    reply.statusCode = static_cast<int>(status);
    const char* effectiveUrl = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effectiveUrl) == CURLE_OK && effectiveUrl) {
        // The string belongs to the handle and may change with its next use, hence the copy.
        reply.finalUrl = effectiveUrl;
    }
}

CurlTransfer::Reply failure(HttpError::Code code, std::string message) {
    CurlTransfer::Reply reply;
    reply.error = HttpError{code, std::move(message)};
    return reply;
}

void configureHandle(CURL* easy, const CurlTransfer::Request& request, TransferState& state,
                     curl_slist* headerList, char* errorText) {
    // Worker threads must not take signals for DNS time-outs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    // Redirects are followed by perform() itself, one checked hop at a time.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    if (request.streams()) {
        // Decoded piece by piece as the body comes; the caller says what it
        // accepts in its own Accept-Encoding, which takes the place of this one.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 1L);
    } else {
        // Content encodings are undone by decodeContentEncoding(), also for
        // servers that compress without being asked.
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    }
    // Stops a reply whose declared length is over the limit; appendBody() counts what really
    // arrives, which also covers replies that declare none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumBodyBytes));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, collectHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, checkCancelled);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state);
    // libcurl calls the progress function only with this set to 0; without it checkCancelled()
    // would never run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    setMethodAndBody(easy, request);
    setTimeout(easy, request.timeoutSeconds);
}

CurlTransfer::Reply tooLarge(const CurlTransfer::Request& request) {
    return failure(HttpError::Code::ReplyTooLarge, "the reply is larger than the " +
                                                       std::to_string(request.maximumBodyBytes) +
                                                       " bytes this request takes");
}

} // namespace

int CurlTransfer::transfersInFlight() {
    return inFlight().count.load();
}

// Decides on one hop from the method, the policy and the two origins. Deliver hands the redirect
// reply to the caller, Follow loads the target, and Unsupported makes perform() fail.
CurlTransfer::RedirectStep CurlTransfer::redirectStep(const Request& request, std::string_view from,
                                                      std::string_view to) {
    if (!followsRedirects(request.method) || request.redirects == RedirectPolicy::None || request.streams()) {
        return RedirectStep::Deliver;
    }
    const auto source = UrlOrigin::of(from);
    const auto target = UrlOrigin::of(to);
    if (!source || !target || (target->scheme != "http" && target->scheme != "https")) {
        return RedirectStep::Unsupported;
    }
    // Comes before the policy check, so a step from https down to http is not followed even under
    // AnyOrigin.
    if (source->scheme == "https" && target->scheme != "https") {
        return RedirectStep::Deliver;
    }
    const bool allowed = request.redirects == RedirectPolicy::AnyOrigin || *source == *target;
    return allowed ? RedirectStep::Follow : RedirectStep::Deliver;
}

// Returns true once no transfer is in flight, or false when the patience runs out first. Transfers
// stay stopped either way, and a negative patience counts as zero.
bool CurlTransfer::stopAllTransfers(double patienceSeconds) {
    InFlight& state = inFlight();
    std::unique_lock lock(state.mutex);
    state.stopped = true;
    const auto patience = std::chrono::duration<double>(std::max(0.0, patienceSeconds));
    return state.drained.wait_for(lock, patience, [&state] { return state.count.load() == 0; });
}

void CurlTransfer::resumeTransfersForTests() {
    inFlight().stopped = false;
}

CurlTransfer::Reply CurlTransfer::perform(const Request& request) {
    // Counting comes before the test of stopped. The other way round, a transfer could pass the
    // test, stopAllTransfers() could find a count of zero, and the transfer would start after it
    // had returned.
    const InFlightGuard inFlightGuard;
    if (inFlight().stopped) {
        return failure(HttpError::Code::Cancelled, "transfers have stopped");
    }
    if (!ensureCurlInitialised()) {
        return failure(HttpError::Code::Internal, "libcurl could not be initialised");
    }
    CurlHandle handle(curl_easy_init());
    if (!handle) {
        return failure(HttpError::Code::Internal, "no libcurl handle");
    }
    Reply reply;
    TransferState state{request, reply, handle.get()};
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* easy = handle.get();
    const CurlList headerList = makeHeaderList(request);
    configureHandle(easy, request, state, headerList.get(), errorText);

    std::string url = request.url;
    for (long hops = 0;; ++hops) {
        // Assigned in place, because the TransferState refers to this very object; it clears what
        // the hop before left behind. The error text is reset too, so that an old message cannot
        // be reported for a new failure.
        reply = Reply{};
        errorText[0] = '\0';
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        const CURLcode code = curl_easy_perform(easy);
        readReplyFacts(easy, reply);
        // The flags come before the code: a write callback that stops the transfer yields a plain
        // write error, which errorCodeFor() would call a connection failure.
        if (state.stoppedByCancel) {
            return failure(HttpError::Code::Cancelled, "the request was cancelled");
        }
        if (state.stoppedByCaller) {
            return failure(HttpError::Code::Cancelled, "the receiver stopped the transfer");
        }
        if (state.bodyTooLarge) {
            return tooLarge(request);
        }
        if (code != CURLE_OK) {
            return failure(errorCodeFor(code), errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
        }
        const auto target = redirectTarget(easy, reply);
        if (!target) {
            break;
        }
        const RedirectStep step = redirectStep(request, url, *target);
        if (step == RedirectStep::Unsupported) {
            return failure(HttpError::Code::UnsupportedScheme,
                           "a redirect to " + fnd::Log::redact(*target) + " is not followed");
        }
        if (step == RedirectStep::Deliver) {
            // A caller that follows none hands the redirect on, and says so itself.
            if (request.redirects != RedirectPolicy::None) {
                fnd::Log::info("http: not following the redirect of " + fnd::Log::redact(url) + " to " +
                               fnd::Log::redact(*target));
            }
            break;
        }
        // Hops count from 0, so ten redirects are followed and the eleventh fails, after eleven
        // requests in all.
        if (hops == kMaximumRedirects) {
            return failure(HttpError::Code::TooManyRedirects,
                           "more than " + std::to_string(kMaximumRedirects) + " redirects");
        }
        url = *target;
    }
    // The limit holds again for the decoded size, since a small compressed body can grow far
    // beyond it.
    if (!decodeContentEncoding(reply, request.maximumBodyBytes)) {
        return tooLarge(request);
    }
    return reply;
}

} // namespace net
