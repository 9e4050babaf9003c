#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/web/PageStamp.h"

namespace web {

// What the engine's proxy knows of the pages whose requests it serves: which
// page a request is from (by its stamp, see PageStamp), which pages have
// stopped, the exchanges each page has under way, and the navigations each
// page has been let make.
//
// A request without a stamp, or with a text that is no stamp of this
// proxy's secret, is no page's: the proxy refuses it (see LoopbackProxy). A
// stamp names its page by itself, so a page is known from its first request
// on, also one its view has not opened yet: the engine gives a page a new
// identifier when it moves it to another web process, and the page loads
// there before its view hears of it.
//
// Thread-safe.
class ProxyPages {
public:
    explicit ProxyPages(PageStamp stamp);
    ~ProxyPages();
    ProxyPages(const ProxyPages&) = delete;
    ProxyPages& operator=(const ProxyPages&) = delete;

    const PageStamp& stamp() const { return stamp_; }

    // The page `page` is its view's from now on.
    void open(std::uint64_t page);
    // The page has gone: its exchanges under way are cut, and it is refused
    // what it asks for from now on (the last few hundred pages closed are
    // remembered; an older one's requests count as a new page's).
    void close(std::uint64_t page);
    // Stops the page: its exchanges under way are cut, and it is refused
    // what it asks for from now on, but for the navigations it is let make,
    // until resume().
    void stop(std::uint64_t page);
    void resume(std::uint64_t page);
    bool isStopped(std::uint64_t page) const;

    // The page a request is from, by the value of its stamp field; none for
    // no page's. A page no view has opened is known from then on, so that
    // its view's stop reaches what it loads meanwhile (the last few hundred
    // such pages are remembered).
    std::optional<std::uint64_t> pageOf(const std::optional<std::string>& stamp);

    // The frame of `page` is about to load `url` (without its fragment) as
    // its document, as its screen has let it. The next request of that page
    // for that address, and only that one, is the navigation; one that
    // does not come within a minute is forgotten.
    void expectNavigation(std::uint64_t page, std::string_view url);
    // Whether a request of `page` for `url` is the navigation it was let
    // make; the permission is used up. A page no view has opened yet (one the
    // engine has just moved to another web process) may use one that its
    // view's page was let make.
    bool takeNavigation(std::uint64_t page, std::string_view url);

    // An exchange of a page, from its start to its end. Stopping the page
    // marks it cut and shuts the engine's connection `socket` (the proxy
    // closes it only after the exchange has ended), so that whatever waits
    // on that connection wakes.
    class Exchange {
    public:
        // Refused (see isRefused()) when the page has stopped, unless it is
        // the navigation the page was let make (see takeNavigation()).
        Exchange(ProxyPages& pages, std::uint64_t page, int socket, bool navigation);
        ~Exchange();
        Exchange(const Exchange&) = delete;
        Exchange& operator=(const Exchange&) = delete;

        std::uint64_t page() const { return page_; }
        // The page had stopped before the exchange began.
        bool isRefused() const { return refused_; }
        // The page stopped while the exchange was under way.
        bool isCut() const;
        // Stops the page for a limit that this exchange broke; the exchange
        // itself goes on to tell the engine why.
        void stopPage();

    private:
        friend class ProxyPages;
        ProxyPages& pages_;
        const std::uint64_t page_;
        const int socket_;
        bool refused_ = false;
        // Under the pages' lock.
        bool cut_ = false;
    };

    struct Record;

private:
    static void stopLocked(Record& record, const Exchange* spared);

    const PageStamp stamp_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Record>> pages_;
    // The closed pages still remembered, the oldest first.
    std::deque<std::uint64_t> closed_;
    // The pages known by their requests that no view has opened, the oldest
    // first.
    std::deque<std::uint64_t> unopened_;
};

} // namespace web
