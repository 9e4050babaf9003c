/*
 * Runs an httplib server whose library routes lead to one handler, State::handle(), so that path
 * look-up, faults and the request log are decided here while the server runs. A request is
 * recorded, may meet a fault that holds, delays, drops or replaces its reply, and otherwise goes
 * to the route found by answer(). Two locks split the shared state: `mutex` guards routes, faults,
 * services and the log, while `stopMutex` guards what waiting requests watch. start() binds before
 * launching the listener thread, and stop() wakes the waiting requests before joining it. Routes
 * run with neither lock held, so they may call back into the server.
 */
#include "tools/standin-server/Server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/Log.h"
#include "tools/standin-server/ConnectionDropper.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Gzip.h"

namespace standin {

namespace {

constexpr const char* kAnyPath = "*";
constexpr const char* kMalformedBody = "{not json";
// How long start() waits for the accept loop before giving up.
constexpr auto kStartLimit = std::chrono::seconds(10);

// Headers that the HTTP library adds to a request itself; no client sent them.
bool isLibraryHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

std::string lowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// write() gives the type from Reply::contentType and the length from the bytes really sent.
// Copying these two from Reply::headers as well would add a second header of the same name, since
// set_header() adds and does not replace.
bool isHeaderManagedByServer(const std::string& name) {
    std::string lower = lowerCase(name);
    return lower == "content-type" || lower == "content-length";
}

Request requestFrom(const httplib::Request& in) {
    Request request;
    request.method = in.method;
    request.path = in.path;
    // The query is cut from the raw target at the first "?", so "/a?x=1?y" hands over "x=1?y".
    // Without a "?" the request keeps its initial, unset query.
    auto question = in.target.find('?');
    if (question != std::string::npos) {
        request.setQueryText(std::string_view(in.target).substr(question + 1));
    }
    for (const auto& [name, value] : in.headers) {
        if (!isLibraryHeader(name)) {
            // Names are stored in lower case, so two spellings of one header end up under the same
            // key.
            request.headers.emplace(lowerCase(name), value);
        }
    }
    request.body = in.body;
    return request;
}

// The routes that switch faults on and off answer even while every other
// route misbehaves.
bool isControlPath(std::string_view path) {
    // substr() stops at the end of a shorter path, so "/_st" simply compares unequal.
    return path.substr(0, std::string_view(Server::kControlPrefix).size()) == Server::kControlPrefix;
}

// A fault that merely holds or delays returns false here, and the request still gets its real
// answer afterwards. dropConnection is not listed because handle() has returned by then.
bool changesReply(const Fault& fault) {
    return fault.httpStatus != 0 || fault.malformedBody || fault.emptyBody || fault.setBody;
}

// Builds the reply that replaces the route's answer. A malformed body wins over a set body, and a
// set body over an empty one. A fault with just a body keeps status 200, while httpStatus 503
// alone gives an HTML page titled "Error 503".
Reply faultReply(const Fault& fault) {
    Reply reply;
    reply.status = fault.httpStatus != 0 ? fault.httpStatus : 200;
    if (fault.malformedBody) {
        reply.body = kMalformedBody;
    } else if (fault.setBody) {
        reply.body = *fault.setBody;
    } else if (!fault.emptyBody) {
        // What a front-end proxy sends when the application behind it fails.
        std::string title = "Error " + std::to_string(reply.status);
        reply.body =
            "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>";
        reply.contentType = "text/html";
    }
    return reply;
}

Reply internalError(std::string_view what) {
    return Envelope::reply(Envelope::internalError, "Internal error: " + std::string(what),
                           nlohmann::json::object(), 500);
}

// Sends the body as given. The library would otherwise compress JSON and text
// replies on its own whenever the client accepts it; a fixed-length content
// provider is the one way of sending a body it leaves alone.
void write(const Reply& reply, httplib::Response& out) {
    out.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        if (!isHeaderManagedByServer(name)) {
            out.set_header(name, value);
        }
    }
    // The provider below runs after write() has returned, when the library sends the response, so
    // it needs a body of its own. The shared_ptr keeps those bytes alive and makes copies of the
    // lambda cheap.
    auto body = std::make_shared<std::string>(reply.body);
    if (reply.gzip) {
        auto compressed = Gzip::compress(reply.body);
        if (!compressed) {
            // The Content-Encoding header is set in the other branch alone, so a failed
            // compression still leaves header and body in agreement.
            fnd::Log::error("standin: cannot compress a reply; sending it uncompressed");
        } else {
            *body = std::move(*compressed);
            out.set_header("Content-Encoding", "gzip");
        }
    }
    if (body->empty()) {
        out.set_header("Content-Type", reply.contentType);
        return;
    }
    out.set_content_provider(body->size(), reply.contentType,
                             [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 // Keeps a chunk inside the body: with 10 bytes, offset 8 and
                                 // length 4, two bytes are sent.
                                 std::size_t count = std::min(length, body->size() - offset);
                                 return sink.write(body->data() + offset, count);
                             });
}

// Lets the stand-in reach the listening socket, which the library keeps to
// itself.
class HttpServer : public httplib::Server {
public:
    // The library listens with a backlog of 5; a client that opens more
    // connections at once would see some connects retried a second later.
    void raiseBacklog() {
        // Must run after binding: until then the socket is invalid and nothing happens. A second
        // listen() on a socket that already listens just changes its backlog.
        socket_t socket = svr_sock_;
        if (socket != INVALID_SOCKET) {
            ::listen(socket, SOMAXCONN);
        }
    }
};

} // namespace

// Holds what the worker threads, the listener thread and the callers of Server share. The HTTP
// handler and the listener keep a plain pointer to it, so it must stay at one address and outlive
// both.
struct Server::State {
    explicit State(Options chosen) : options(std::move(chosen)) {
        // A request for 4 workers becomes 16, while 32 stays 32.
        options.workers = std::max(options.workers, kMinimumWorkers);
    }

    Options options;
    HttpServer http;
    // Held for the whole of start() and stop(), so that one waits for the other to finish before
    // it looks at `listener`.
    std::mutex lifecycleMutex;
    std::thread listener;
    // Set by the listener thread when the accept loop returns, so that start() need not sit out
    // its time limit after an early failure.
    std::atomic<bool> listenerEnded{false};
    // Written once a start has succeeded. stop() leaves it alone, so the last port can still be
    // read afterwards.
    std::atomic<int> port{0};

    // Guards stopping, releases and held. No method here takes this lock and `mutex` together, so
    // there is no order between them to keep.
    mutable std::mutex stopMutex;
    // Wakes delayed and held requests.
    std::condition_variable stopSignal;
    bool stopping = false;
    // Counts calls of releaseHeldReplies(). A held request compares it with the value it saw on
    // arrival.
    std::uint64_t releases = 0;
    std::size_t held = 0;

    mutable std::mutex mutex;
    // Handlers are shared so that a request already running one keeps it alive while another
    // thread replaces or removes the route.
    std::map<std::string, std::shared_ptr<const Handler>> routes;
    std::map<std::string, Fault> faults;
    // Kept in the order they were added, which decides what Server::service() finds first. Routes
    // may hold a plain pointer to their service, so dropping an entry here could leave such a
    // route dangling.
    std::vector<std::shared_ptr<Service>> services;
    std::deque<Request> requests;

    void configureHttp();
    void handle(const httplib::Request& in, httplib::Response& out);
    Reply answer(const Request& request);
    std::optional<Fault> takeFault(const std::string& path);
    // False when the server stopped during the wait.
    bool waitUnlessStopped(double seconds);
    bool holdUntilReleased();
    void dropConnection(const httplib::Request& in);
    void record(const Request& request);
};

void Server::State::configureHttp() {
    std::size_t workers = options.workers;
    // The library calls this when it starts to listen and takes ownership of the pool it returns.
    http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // An idle keep-alive connection holds its worker until its time-out and
    // only then notices a stop; closing after each reply keeps stop() prompt.
    http.set_keep_alive_max_count(1);
    // The library's default also sets SO_REUSEPORT, which lets a second
    // server bind a busy port and quietly share its connections.
    http.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    auto handler = [this](const httplib::Request& in, httplib::Response& out) { handle(in, out); };
    // The library's own route table is fixed here, before it listens. answer() does the real
    // look-up under `mutex`, which is what lets routes change while requests are being served.
    const std::string everyPath = ".*";
    http.Get(everyPath, handler);
    http.Post(everyPath, handler);
    http.Put(everyPath, handler);
    http.Patch(everyPath, handler);
    http.Delete(everyPath, handler);
    http.Options(everyPath, handler);
}

void Server::State::handle(const httplib::Request& in, httplib::Response& out) {
    try {
        Request request = requestFrom(in);
        // Recording comes before the fault, so requests that are then dropped or held show up in
        // the log too.
        record(request);
        Reply reply;
        // Control paths skip takeFault() altogether, so they also never use up one of a "*"
        // fault's limited times.
        if (auto fault = isControlPath(request.path) ? std::nullopt : takeFault(request.path)) {
            // The order matters: the hold comes first, then the delay, then the drop. A request
            // both held and delayed by 2 seconds waits those 2 seconds after its release. A server
            // stop during either wait ends in a dropped connection as well.
            if ((fault->held && !holdUntilReleased()) || !waitUnlessStopped(fault->delaySeconds) ||
                fault->dropConnection) {
                dropConnection(in);
                return;
            }
            // When the fault supplies the reply, the route is not run at all, so it has no side
            // effects.
            reply = changesReply(*fault) ? faultReply(*fault) : answer(request);
        } else {
            reply = answer(request);
        }
        write(reply, out);
        if (options.logRequests) {
            fnd::Log::info("standin: " + request.method + " " + in.target + " -> " +
                           std::to_string(reply.status));
        }
    } catch (const std::exception& error) {
        // Reached by failures outside a route, such as in requestFrom() or write(). answer()
        // already turns a route's own exceptions into replies.
        write(internalError(error.what()), out);
    } catch (...) {
        write(internalError("unknown exception"), out);
    }
}

Reply Server::State::answer(const Request& request) {
    std::shared_ptr<const Handler> handler;
    {
        // The lock covers the look-up alone. The handler runs after it is released, because a
        // route that calls setRoute() or injectFault() would otherwise lock the same mutex twice.
        std::scoped_lock lock(mutex);
        auto found = routes.find(request.path);
        // A route ending in "/*" answers every path below it (tile trees).
        for (auto slash = request.path.rfind('/'); found == routes.end() && slash != std::string::npos && slash > 0;
             slash = request.path.rfind('/', slash - 1)) {
            found = routes.find(request.path.substr(0, slash + 1) + "*");
        }
        if (found != routes.end()) {
            handler = found->second;
        }
    }
    if (!handler) {
        return Envelope::reply(Envelope::unknownMethod, "Unknown method " + request.path,
                               nlohmann::json::object(), 404);
    }
    try {
        return (*handler)(request);
    } catch (const std::exception& error) {
        fnd::Log::error("standin: the route " + request.path + " failed: " + error.what());
        return internalError(error.what());
    } catch (...) {
        fnd::Log::error("standin: the route " + request.path + " failed");
        return internalError("unknown exception");
    }
}

// Finds the fault for a path and uses up one of its times. Look-up and countdown share one lock,
// so two requests at once cannot both take the last use.
std::optional<Fault> Server::State::takeFault(const std::string& path) {
    std::scoped_lock lock(mutex);
    auto found = faults.find(path);
    // A group's fault ("/krengine/rest/spot/*") covers every path below it;
    // the nearest group wins.
    for (auto slash = path.rfind('/'); found == faults.end() && slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
        found = faults.find(path.substr(0, slash + 1) + kAnyPath);
    }
    if (found == faults.end()) {
        found = faults.find(kAnyPath);
    }
    if (found == faults.end()) {
        return std::nullopt;
    }
    // Copied before the countdown, because the entry may be erased before this returns.
    Fault fault = found->second;
    // With times 2, the first request leaves 1 and the second brings it to 0 and removes the
    // fault. A negative count is never lowered, so that fault stays until it is cleared or
    // replaced.
    if (found->second.times > 0 && --found->second.times == 0) {
        faults.erase(found);
    }
    return fault;
}

bool Server::State::waitUnlessStopped(double seconds) {
    std::unique_lock lock(stopMutex);
    if (seconds > 0) {
        // The predicate looks at stopping alone, so a wake-up meant for held requests does not
        // shorten a delay.
        stopSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
    }
    return !stopping;
}

// False when the server stopped first.
bool Server::State::holdUntilReleased() {
    std::unique_lock lock(stopMutex);
    // Remembering the count limits a release to requests already waiting. One that arrives at
    // count 3 goes on when it becomes 4, while one arriving after that waits for 5.
    const std::uint64_t release = releases;
    // Raised under the same lock that the wait gives up, so a request visible in heldReplyCount()
    // is sure to be let go by the next release.
    ++held;
    stopSignal.wait(lock, [&] { return stopping || releases != release; });
    --held;
    return !stopping;
}

// The connection is identified by the local port together with the client's address and port. If
// the drop fails, a warning is logged and the request ends without a reply having been written.
void Server::State::dropConnection(const httplib::Request& in) {
    if (!ConnectionDropper::drop(in.local_port, in.remote_addr, in.remote_port)) {
        fnd::Log::warning("standin: cannot find the connection to drop for " + in.path);
    }
}

void Server::State::record(const Request& request) {
    std::scoped_lock lock(mutex);
    if (options.recordedRequestLimit == 0) {
        return;
    }
    // Removing one entry is enough, since each call adds at most one. With a limit of 3, the
    // fourth request pushes out the first.
    if (requests.size() >= options.recordedRequestLimit) {
        requests.pop_front();
    }
    requests.push_back(request);
}

Server::Server() : Server(Options{}) {}

Server::Server(Options options) : state_(std::make_unique<State>(std::move(options))) {
    state_->configureHttp();
}

// Destroying a std::thread that is still joinable ends the process, and the listener still uses
// State, so both must be finished before the members go.
Server::~Server() {
    stop();
}

bool Server::start() {
    std::scoped_lock lifecycle(state_->lifecycleMutex);
    // A joinable listener means the server was started and not yet stopped, so a second start()
    // succeeds without doing anything.
    if (state_->listener.joinable()) {
        return true;
    }
    const Options& options = state_->options;
    // With port 0 the library returns the port the system chose. A fixed port is mapped to -1 when
    // it cannot be bound, so one test covers both cases.
    int port = options.port == 0
                   ? state_->http.bind_to_any_port(options.host)
                   : (state_->http.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port <= 0) {
        fnd::Log::error("standin: cannot listen on " + options.host + ":" + std::to_string(options.port));
        return false;
    }
    state_->http.raiseBacklog();
    {
        std::scoped_lock lock(state_->stopMutex);
        // Clears what an earlier stop() left behind. Otherwise each request with a fault would be
        // dropped after a restart.
        state_->stopping = false;
    }
    state_->listenerEnded = false;
    // The plain pointer is valid for the thread's whole life because stop() joins it before State
    // is destroyed.
    state_->listener = std::thread([state = state_.get()] {
        state->http.listen_after_bind();
        state->listenerEnded = true;
    });
    // The socket already queues connections; stop() only works once the
    // accept loop runs, so wait for that rather than for a fixed time.
    auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (!state_->http.is_running() && !state_->listenerEnded && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    if (!state_->http.is_running()) {
        fnd::Log::error("standin: the server did not start on " + options.host + ":" + std::to_string(port));
        state_->http.stop();
        state_->listener.join();
        return false;
    }
    state_->port = port;
    return true;
}

// Waiting requests are woken before the join: a held one would otherwise keep its worker, and the
// join would not return. For the same reason a route must not call this, as its own worker would
// be waited for. A second call finds no joinable thread and returns at once.
void Server::stop() {
    std::scoped_lock lifecycle(state_->lifecycleMutex);
    if (!state_->listener.joinable()) {
        return;
    }
    {
        std::scoped_lock lock(state_->stopMutex);
        // Set under the lock so that a request cannot test the flag, miss the notification and
        // then go to sleep.
        state_->stopping = true;
    }
    state_->stopSignal.notify_all();
    state_->http.stop();
    state_->listener.join();
}

bool Server::isRunning() const {
    return state_->http.is_running();
}

int Server::port() const {
    return state_->port;
}

std::string Server::baseAddress() const {
    return "http://" + state_->options.host + ":" + std::to_string(port()) + "/";
}

bool Server::logsRequests() const {
    return state_->options.logRequests;
}

void Server::setRoute(std::string_view path, Handler handler) {
    auto shared = std::make_shared<const Handler>(std::move(handler));
    std::scoped_lock lock(state_->mutex);
    state_->routes[normalizedPath(path)] = std::move(shared);
}

void Server::setReply(std::string_view path, Reply reply) {
    setRoute(path, [reply = std::move(reply)](const Request&) { return reply; });
}

void Server::removeRoute(std::string_view path) {
    std::scoped_lock lock(state_->mutex);
    state_->routes.erase(normalizedPath(path));
}

bool Server::hasRoute(std::string_view path) const {
    std::scoped_lock lock(state_->mutex);
    return state_->routes.count(normalizedPath(path)) != 0;
}

void Server::addService(std::shared_ptr<Service> service) {
    if (!service) {
        return;
    }
    {
        std::scoped_lock lock(state_->mutex);
        // The service is stored before its routes exist, and the lock is released before
        // registerRoutes(), which calls back into setRoute() and needs the same lock.
        state_->services.push_back(service);
    }
    service->registerRoutes(*this);
}

std::vector<std::shared_ptr<Service>> Server::services() const {
    std::scoped_lock lock(state_->mutex);
    // Returns a copy, so callers can walk the list without holding the lock.
    return state_->services;
}

void Server::releaseHeldReplies() {
    {
        std::scoped_lock lock(state_->stopMutex);
        ++state_->releases;
    }
    state_->stopSignal.notify_all();
}

std::size_t Server::heldReplyCount() const {
    std::scoped_lock lock(state_->stopMutex);
    return state_->held;
}

void Server::injectFault(std::string_view path, Fault fault) {
    std::string key = path == kAnyPath ? std::string(kAnyPath) : normalizedPath(path);
    std::scoped_lock lock(state_->mutex);
    if (fault.times == 0) {
        state_->faults.erase(key);
    } else {
        // Replacing a fault also restarts its count of times.
        state_->faults[key] = fault;
    }
}

void Server::clearFault(std::string_view path) {
    std::string key = path == kAnyPath ? std::string(kAnyPath) : normalizedPath(path);
    std::scoped_lock lock(state_->mutex);
    state_->faults.erase(key);
}

void Server::clearFaults() {
    std::scoped_lock lock(state_->mutex);
    state_->faults.clear();
}

std::vector<Request> Server::recordedRequests() const {
    std::scoped_lock lock(state_->mutex);
    return {state_->requests.begin(), state_->requests.end()};
}

std::vector<Request> Server::recordedRequests(std::string_view path) const {
    std::string wanted = normalizedPath(path);
    std::vector<Request> matching;
    std::scoped_lock lock(state_->mutex);
    std::copy_if(state_->requests.begin(), state_->requests.end(), std::back_inserter(matching),
                 [&wanted](const Request& request) { return request.path == wanted; });
    return matching;
}

std::size_t Server::requestCount(std::string_view path) const {
    std::string wanted = normalizedPath(path);
    std::scoped_lock lock(state_->mutex);
    return static_cast<std::size_t>(
        std::count_if(state_->requests.begin(), state_->requests.end(),
                      [&wanted](const Request& request) { return request.path == wanted; }));
}

void Server::clearRecordedRequests() {
    std::scoped_lock lock(state_->mutex);
    state_->requests.clear();
}

std::string Server::normalizedPath(std::string_view path) {
    // "a/b", "/a/b" and "//a/b" all become "/a/b", while "" and "///" become "/". The npos case is
    // handled apart because substr(npos) would throw.
    auto first = path.find_first_not_of('/');
    return "/" + std::string(first == std::string_view::npos ? std::string_view() : path.substr(first));
}

} // namespace standin
