#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

// An HTTP server on loopback that stands in for the maker's servers: routes by
// exact path (any method), records every request, and misbehaves on demand.
//
// Paths are given with or without their leading "/". All members are
// thread-safe; routes run on the server's worker threads, and may themselves
// change routes, faults and services.
class Server {
public:
    using Handler = std::function<Reply(const Request&)>;

    struct Options {
        std::string host = "127.0.0.1";
        // 0 picks a free port.
        int port = 0;
        // Delayed replies and slow clients each hold a worker, so the pool is
        // never smaller than kMinimumWorkers.
        std::size_t workers = kMinimumWorkers;
        // Writes a console line for every request (secrets redacted).
        bool logRequests = false;
        // How many requests recordedRequests() keeps, the newest; 0 keeps
        // none (a server that runs for long and is never asked).
        std::size_t recordedRequestLimit = kDefaultRecordedRequestLimit;
    };
    static constexpr std::size_t kDefaultRecordedRequestLimit = 10000;
    static constexpr std::size_t kMinimumWorkers = 16;
    // Where the stand-in's own controls live (see FaultControl).
    static constexpr const char* kControlPrefix = "/_standin/";

    Server();
    explicit Server(Options options);
    // Stops the server.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts accepting; returns once connections are served. False
    // (with a console line) when the address cannot be bound.
    bool start();
    // Stops accepting, cuts delays short and waits for the workers.
    void stop();
    bool isRunning() const;

    // The bound port (0 before start()).
    int port() const;
    // "http://<host>:<port>/".
    std::string baseAddress() const;
    // Whether Options::logRequests is on; services that print what they
    // receive follow it.
    bool logsRequests() const;

    // Adds or replaces the route for `path`.
    void setRoute(std::string_view path, Handler handler);
    void setReply(std::string_view path, Reply reply);
    void removeRoute(std::string_view path);
    bool hasRoute(std::string_view path) const;

    // The service registers its routes now; the server keeps it alive.
    void addService(std::shared_ptr<Service> service);
    // The first added service of type T, or null.
    template <class T> std::shared_ptr<T> service() const {
        static_assert(std::is_base_of_v<Service, T>);
        for (const auto& candidate : services()) {
            if (auto typed = std::dynamic_pointer_cast<T>(candidate)) {
                return typed;
            }
        }
        return nullptr;
    }
    std::vector<std::shared_ptr<Service>> services() const;

    // Applies `fault` to requests for `path`; to a group of routes when
    // `path` ends in "/*" ("/krengine/rest/spot/*": every path below); to
    // every path when `path` is "*". A path's own fault comes first, then the
    // nearest group's, then the "*" fault; a new fault for a path replaces the
    // old one. Paths under kControlPrefix never misbehave.
    void injectFault(std::string_view path, Fault fault);
    void clearFault(std::string_view path);
    void clearFaults();
    // Lets every request held by a fault (Fault::held) so far go on.
    void releaseHeldReplies();
    // Requests a fault holds now.
    std::size_t heldReplyCount() const;

    // The newest requests, oldest first (see Options::recordedRequestLimit).
    std::vector<Request> recordedRequests() const;
    std::vector<Request> recordedRequests(std::string_view path) const;
    std::size_t requestCount(std::string_view path) const;
    void clearRecordedRequests();

    // `path` with exactly one leading "/".
    static std::string normalizedPath(std::string_view path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace standin
