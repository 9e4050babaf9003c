#include "platform/web/ProxyPages.h"

#include <glib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

namespace web {

namespace {

using Clock = std::chrono::steady_clock;

// How long a navigation a page was let make stays expected, and how many a
// page's record remembers at most.
constexpr auto kNavigationMemory = std::chrono::seconds(60);
constexpr std::size_t kNavigationsRemembered = 64;
// How many closed pages stay refused. A closed page's script runs on only
// until the engine has let go of the page; each screen's banner is a page.
constexpr std::size_t kClosedPagesRemembered = 256;
// How many pages known only by their requests are remembered: a page the
// engine moves to another process is opened by its view once its first
// document arrives there, and one whose document never arrives never is.
constexpr std::size_t kUnopenedPagesRemembered = 256;

// An address as the engine's network process asks for it: without its
// fragment or user, the scheme's default port left out.
std::string navigationKey(std::string_view url) {
    const std::string text(url);
    GUri* uri =
        g_uri_parse(text.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr);
    if (!uri) {
        return text.substr(0, text.find('#'));
    }
    char* partial = g_uri_to_string_partial(uri, GUriHideFlags(G_URI_HIDE_USERINFO | G_URI_HIDE_FRAGMENT));
    std::string key = partial ? partial : "";
    g_free(partial);
    g_uri_unref(uri);
    return key;
}

} // namespace

struct ProxyPages::Record {
    bool stopped = false;
    bool closed = false;
    std::vector<Exchange*> exchanges;
    struct ExpectedNavigation {
        std::string key;
        Clock::time_point expires;
    };
    std::deque<ExpectedNavigation> navigations;
};

ProxyPages::ProxyPages(PageStamp stamp) : stamp_(std::move(stamp)) {}

ProxyPages::~ProxyPages() = default;

void ProxyPages::open(std::uint64_t page) {
    std::scoped_lock lock(mutex_);
    auto& record = pages_[page];
    if (!record) {
        record = std::make_unique<Record>();
    }
    std::erase(unopened_, page);
}

void ProxyPages::close(std::uint64_t page) {
    std::scoped_lock lock(mutex_);
    const auto found = pages_.find(page);
    if (found == pages_.end() || found->second->closed) {
        return;
    }
    // Stopped for good: what the page's script still asks for is not its
    // view's any more.
    stopLocked(*found->second, nullptr);
    found->second->closed = true;
    closed_.push_back(page);
    std::erase(unopened_, page);
    if (closed_.size() > kClosedPagesRemembered) {
        pages_.erase(closed_.front());
        closed_.pop_front();
    }
}

void ProxyPages::stop(std::uint64_t page) {
    std::scoped_lock lock(mutex_);
    if (const auto found = pages_.find(page); found != pages_.end()) {
        stopLocked(*found->second, nullptr);
    }
}

void ProxyPages::stopLocked(Record& record, const Exchange* spared) {
    record.stopped = true;
    for (Exchange* exchange : record.exchanges) {
        if (exchange != spared && !exchange->cut_) {
            exchange->cut_ = true;
            ::shutdown(exchange->socket_, SHUT_RDWR);
        }
    }
}

void ProxyPages::resume(std::uint64_t page) {
    std::scoped_lock lock(mutex_);
    if (const auto found = pages_.find(page); found != pages_.end() && !found->second->closed) {
        found->second->stopped = false;
    }
}

bool ProxyPages::isStopped(std::uint64_t page) const {
    std::scoped_lock lock(mutex_);
    const auto found = pages_.find(page);
    return found != pages_.end() && found->second->stopped;
}

std::optional<std::uint64_t> ProxyPages::pageOf(const std::optional<std::string>& stamp) {
    const auto page = stamp ? stamp_.pageOf(*stamp) : std::nullopt;
    if (!page) {
        return std::nullopt;
    }
    std::scoped_lock lock(mutex_);
    if (auto& record = pages_[*page]; !record) {
        record = std::make_unique<Record>();
        unopened_.push_back(*page);
        if (unopened_.size() > kUnopenedPagesRemembered) {
            pages_.erase(unopened_.front());
            unopened_.pop_front();
        }
    }
    return page;
}

void ProxyPages::expectNavigation(std::uint64_t page, std::string_view url) {
    std::string key = navigationKey(url);
    const auto now = Clock::now();
    std::scoped_lock lock(mutex_);
    const auto found = pages_.find(page);
    if (found == pages_.end()) {
        return;
    }
    auto& navigations = found->second->navigations;
    while (!navigations.empty() &&
           (navigations.size() >= kNavigationsRemembered || navigations.front().expires < now)) {
        navigations.pop_front();
    }
    navigations.push_back({std::move(key), now + kNavigationMemory});
}

bool ProxyPages::takeNavigation(std::uint64_t page, std::string_view url) {
    const std::string key = navigationKey(url);
    const auto now = Clock::now();
    std::scoped_lock lock(mutex_);
    const auto found = pages_.find(page);
    if (found == pages_.end()) {
        return false;
    }
    const auto take = [&key, now](Record& record) {
        auto& navigations = record.navigations;
        const auto expected =
            std::find_if(navigations.begin(), navigations.end(), [&](const auto& navigation) {
                return navigation.key == key && navigation.expires >= now;
            });
        if (expected == navigations.end()) {
            return false;
        }
        navigations.erase(expected);
        return true;
    };
    if (take(*found->second)) {
        return true;
    }
    // A navigation that moves the page to another web process is asked for
    // there, under the page's new identifier, before its view has heard of
    // it: the navigation its view was let make is the moved page's.
    if (std::find(unopened_.begin(), unopened_.end(), page) == unopened_.end()) {
        return false;
    }
    return std::any_of(pages_.begin(), pages_.end(), [&](const auto& entry) {
        return entry.first != page && !entry.second->closed && take(*entry.second);
    });
}

ProxyPages::Exchange::Exchange(ProxyPages& pages, std::uint64_t page, int socket, bool navigation)
    : pages_(pages), page_(page), socket_(socket) {
    std::scoped_lock lock(pages_.mutex_);
    const auto found = pages_.pages_.find(page_);
    if (found == pages_.pages_.end()) {
        // Forgotten meanwhile: it is no one's to stop.
        refused_ = true;
        return;
    }
    refused_ = found->second->stopped && !(navigation && !found->second->closed);
    if (!refused_) {
        found->second->exchanges.push_back(this);
    }
}

ProxyPages::Exchange::~Exchange() {
    std::scoped_lock lock(pages_.mutex_);
    if (const auto found = pages_.pages_.find(page_); found != pages_.pages_.end()) {
        std::erase(found->second->exchanges, this);
    }
}

bool ProxyPages::Exchange::isCut() const {
    std::scoped_lock lock(pages_.mutex_);
    return cut_;
}

void ProxyPages::Exchange::stopPage() {
    std::scoped_lock lock(pages_.mutex_);
    if (const auto found = pages_.pages_.find(page_); found != pages_.pages_.end()) {
        stopLocked(*found->second, this);
    }
}

} // namespace web
