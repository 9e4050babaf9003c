#include "platform/web/WebView.h"

#include <cairo.h>
#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/net/UrlOrigin.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"
#include "platform/web/LoadWindow.h"
#include "platform/web/LoopbackProxy.h"
#include "platform/web/MainContextPump.h"
#include "platform/web/ScriptResult.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebError.h"
#include "platform/web/WebProcessExtension.h"
#include "platform/web/WebViewDelegate.h"

namespace web {

namespace {

// After a load: two animation frames later the engine has rendered the
// loaded page. The look at the fence answers kFenceOpen until then, then
// whether the page has anything to show (a body with a height): a frame of
// such a page that shows nothing at all is one whose content the engine has
// not painted yet (it may send one between the load and the painting).
constexpr const char* kStartPaintFenceScript =
    "(function(){window.__velmoraPainted=false;requestAnimationFrame(function(){"
    "requestAnimationFrame(function(){window.__velmoraPainted=true;});});return true;})()";
constexpr const char* kPaintFenceScript =
    "window.__velmoraPainted!==true?0:"
    "(document.body&&document.body.getBoundingClientRect().height>0?2:1)";
constexpr int kFenceOpen = 0;
constexpr int kFenceNothingToShow = 1;
constexpr int kFenceContentToShow = 2;
// How long a finished page may take to show before the view stops waiting
// for it, in case its animation frames never come: on a busy machine the
// engine's processes take seconds to show a page.
constexpr int kPaintFenceSeconds = 60;
// Between two looks at the paint fence: about one display frame, so the
// look does not keep the engine's processes busy answering it.
constexpr unsigned kPaintPollMilliseconds = 16;
// A frame no draw has taken within this long (the view is covered or off
// screen) is let go, so the engine's timers and animation frames run on
// at this slower pace instead of stalling.
constexpr unsigned kUndrawnFrameMilliseconds = 100;

// The script that measures a page for scalesPageToFit.
constexpr const char* kContentWidthScript =
    "Math.max(document.documentElement ? document.documentElement.scrollWidth : 0,"
    " document.body ? document.body.scrollWidth : 0)";

// "scheme://host:port", or the address itself when it has no host.
std::string originOf(const char* url) {
    const std::string text = url ? url : "";
    const auto origin = net::UrlOrigin::of(text);
    return origin ? origin->scheme + "://" + origin->host + ":" + std::to_string(origin->port) : text;
}

// Why the engine's proxy refused the load that got `response`; none for a
// reply of the server's.
std::optional<std::string> refusalOf(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* reason =
        headers ? soup_message_headers_get_one(headers, LoopbackProxy::kRefusalHeader) : nullptr;
    if (!reason) {
        return std::nullopt;
    }
    return std::string(reason);
}

// Why the engine would save the reply as a file rather than show it: an
// attachment (by the word before any parameters of its Content-Disposition,
// as the engine reads it) or a type it cannot show; none for a reply it shows.
std::optional<std::string> unshowable(WebKitResponsePolicyDecision* decision) {
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    char* disposition = nullptr;
    if (headers && soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) {
        const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
        g_free(disposition);
        if (attachment) {
            return "an attachment";
        }
    }
    if (webkit_response_policy_decision_is_mime_type_supported(decision)) {
        return std::nullopt;
    }
    const char* type = webkit_uri_response_get_mime_type(response);
    return std::string("of type ") + (type && *type ? type : "unknown");
}

uint32_t inputTime() {
    return static_cast<uint32_t>(g_get_monotonic_time() / 1000);
}

NavigationType navigationTypeOf(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return NavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
        break;
    }
    return NavigationType::Other;
}

WebError webErrorFrom(const GError* error, const char* failingUrl) {
    WebError result;
    result.failingUrl = failingUrl ? failingUrl : "";
    if (!error) {
        result.message = "the load failed";
        return result;
    }
    result.code = error->code;
    result.message = error->message ? error->message : "";
    if (error->domain == WEBKIT_POLICY_ERROR) {
        result.domain = WebError::Domain::Policy;
    } else if (error->domain == WEBKIT_NETWORK_ERROR) {
        result.domain = WebError::Domain::Network;
        result.cancelled = error->code == WEBKIT_NETWORK_ERROR_CANCELLED;
    } else {
        result.domain = WebError::Domain::Network;
    }
    return result;
}

// A navigation decision the engine waits for while the delegate is asked in
// a main-loop task. One that is dropped unanswered (the view went away, the
// task was discarded) is refused, so the engine never waits for ever.
class HeldPolicyDecision {
public:
    explicit HeldPolicyDecision(WebKitPolicyDecision* decision)
        : decision_(WEBKIT_POLICY_DECISION(g_object_ref(decision))) {}
    HeldPolicyDecision(const HeldPolicyDecision&) = delete;
    HeldPolicyDecision& operator=(const HeldPolicyDecision&) = delete;
    ~HeldPolicyDecision() {
        if (!decided_) {
            webkit_policy_decision_ignore(decision_);
            MainContextPump::shared().wake();
        }
        g_object_unref(decision_);
    }
    void use() {
        decided_ = true;
        webkit_policy_decision_use(decision_);
    }
    void ignore() {
        decided_ = true;
        webkit_policy_decision_ignore(decision_);
    }

private:
    WebKitPolicyDecision* decision_;
    bool decided_ = false;
};

// What the backend's export callbacks reach. It lives as long as the
// backend, which the engine may keep after the view has gone.
struct WebFrameSink {
    wpe_view_backend_exportable_fdo* exportable = nullptr;
    std::weak_ptr<WebView::Page> page;
};

struct ScriptCall {
    std::function<void(const ScriptResult&)> completion;
};

void deliverScriptResult(std::function<void(const ScriptResult&)> completion, ScriptResult result) {
    if (!completion) {
        return;
    }
    fnd::MainLoop::main().post(
        [completion = std::move(completion), result = std::move(result)] { completion(result); });
}

ScriptResult scriptResultOf(WebKitJavascriptResult* javascript, GError* error) {
    ScriptResult result;
    if (!javascript) {
        result.error = error && error->message && *error->message
                           ? error->message
                           : "the script's result cannot leave the page";
        return result;
    }
    JSCValue* value = webkit_javascript_result_get_js_value(javascript);
    result.ok = true;
    result.truthy = jsc_value_to_boolean(value);
    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
        if (char* text = jsc_value_to_string(value)) {
            result.text = text;
            g_free(text);
        }
        if (char* json = jsc_value_to_json(value, 0)) {
            result.json = json;
            g_free(json);
        }
        // Whatever jsc_value_to_json raised stays out of later calls.
        jsc_context_clear_exception(jsc_value_get_context(value));
    }
    return result;
}

} // namespace

// The engine's side of one web view. Engine callbacks hold it by a plain
// pointer (their connections end before it goes); main-loop tasks hold it
// weakly.
struct WebView::Page : std::enable_shared_from_this<WebView::Page> {
    explicit Page(fnd::Passkey) {}

    WebView* owner = nullptr;
    bool engineTried = false;
    WebKitWebView* view = nullptr;
    WebFrameSink* sink = nullptr;
    GCancellable* cancellable = nullptr;
    double deviceScale = 1;
    int width = 1;
    int height = 1;

    // The address asked for last, for url() while the engine has none.
    std::string requestedUrl;
    // A load asked for by code that has not started (or been refused) yet.
    bool awaitingStart = false;
    // The address of a new window's page that the delegate allowed and that
    // now loads here: the engine asks for it again, the delegate is not.
    std::string approvedNewWindowUrl;
    // Between the engine's start and finish of a load.
    bool loadActive = false;
    // The current load's failure was reported already.
    bool loadFailureReported = false;
    // The engine's title property follows a finished load only later; the
    // page's own document.title, read at the finish, stands in until then.
    std::string finishedTitle;
    bool engineTitleCurrent = false;
    unsigned long loadGeneration = 0;

    std::shared_ptr<gfx::Image> frame;
    // The frame has a pixel that is not fully transparent.
    bool frameShowsSomething = false;
    bool frameUndrawn = false;
    unsigned long frames = 0;
    // The view has changed size since its web process started: a frame of
    // its present size is awaited (see awaitsFrameOfItsSize()).
    bool resized = false;
    // What holdFramesForTests() keeps from the view.
    bool holdingFrames = false;
    std::shared_ptr<gfx::Image> heldFrame;
    bool heldFrameShowsSomething = false;
    bool warnedAboutFormat = false;

    int pendingCallbacks = 0;
    // From a finished load until a frame shows the page (see
    // kStartPaintFenceScript), or the time for it ran out.
    bool painting = false;
    std::chrono::steady_clock::time_point paintDeadline;

    // A part of the page being loaded.
    struct Part {
        // Where it loads from now: scheme, host and port.
        std::string origin;
        // What its reply says it brings, and what has come of it so far.
        std::uint64_t announcedBytes = 0;
        std::uint64_t receivedBytes = 0;
        std::uint64_t counted() const { return std::max(announcedBytes, receivedBytes); }
    };
    // Each with a reference held.
    std::unordered_map<WebKitWebResource*, Part> resourcesInFlight;
    // What the page's parts come to since its load started.
    std::uint64_t pageBytes = 0;
    // What the view's pages have loaded lately, one page after another.
    LoadWindow viewLoads;
    // Why the current load was stopped for a limit; empty unless it was.
    std::string limitStop;
    // The engine's identifier of the page, by which its requests are told
    // apart in the engine's proxy; none before the engine made it.
    std::optional<std::uint64_t> pageId;
    // The web process running the page, as its extension told; 0 until it
    // has.
    int webProcessId = 0;

    ~Page() { shutdown(); }

    bool ensureEngine();
    void shutdown();
    wpe_view_backend* backend() const {
        return sink ? wpe_view_backend_exportable_fdo_get_view_backend(sink->exportable) : nullptr;
    }
    void wake() const { MainContextPump::shared().wake(); }
    // Runs `step` once after `milliseconds` of real time, on the engine's
    // main context, if the page is still there.
    void after(unsigned milliseconds, void (Page::*step)());

    // Calls `call` with the view and its delegate from a main-loop task of
    // its own, if both are still there then.
    void notify(std::function<void(WebView&, WebViewDelegate&)> call);
    void decide(WebKitPolicyDecision* decision, NavigationRequest request, bool newWindow);
    void failWithoutEngine(std::string url);
    void failBadAddress(std::string url);
    void receiveFrame(wpe_fdo_shm_exported_buffer* buffer);
    void showFrame(std::shared_ptr<gfx::Image> image, bool showsSomething);
    void acknowledgeFrame();
    bool frameFitsView() const;
    // After the view changed size its old frame no longer shows the page as
    // it now lies out: the page is not at rest until the engine has sent a
    // frame of the new size, however long a busy machine makes that take
    // (no clock runs the wait out: a page that settled with the old frame
    // would show it). Only a web process that has ended, from which no
    // frame comes, ends the wait.
    bool awaitsFrameOfItsSize() const;
    void finishLoad();
    void fitPageToWidth();
    void awaitPaint();
    void pollPaint();
    // Whether the look at the paint fence and the last frame say the page
    // is on screen.
    bool pageShown(const ScriptResult& fence) const;
    void pointer(wpe_input_pointer_event_type type, gfx::Point point, uint32_t button, uint32_t state);
    void key(uint32_t keysym);
    void trackResource(WebKitWebResource* resource);
    void untrackResource(WebKitWebResource* resource);
    void untrackAllResources();
    void resourceEnded(WebKitWebResource* resource);
    void countPart(WebKitWebResource* resource, std::uint64_t announced, std::uint64_t received);
    bool loadsFrom(const std::string& origin) const;
    void stopForLimit(const std::string& url, const std::string& reason);
    void openInProxy();
    // The view is given its next page: what the page asks for loads again.
    void resumeInProxy();
    // The view asks the engine for its next page: the page is coming, and
    // may load again if a limit stopped the last one.
    void willLoadNextPage();

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error,
                                 gpointer data);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer data);
    static void onTitleChanged(WebKitWebView*, GParamSpec*, gpointer data);
    static void onPageIdChanged(WebKitWebView*, GParamSpec*, gpointer data);
    static gboolean onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data);
    static void onScriptFinished(GObject* source, GAsyncResult* result, gpointer data);
    static void onResourceLoadStarted(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*,
                                      gpointer data);
    static void onResourceSentRequest(WebKitWebResource* resource, WebKitURIRequest* request,
                                      WebKitURIResponse*, gpointer data);
    static void onResourceFinished(WebKitWebResource* resource, gpointer data);
    static void onResourceFailed(WebKitWebResource* resource, GError*, gpointer data);
    static void onResourceResponse(WebKitWebResource* resource, GParamSpec*, gpointer data);
    static void onResourceReceivedData(WebKitWebResource* resource, guint64 length, gpointer data);
    static void onExportShmBuffer(void* data, wpe_fdo_shm_exported_buffer* buffer);
    static void destroySink(gpointer data);
};

namespace {

// Counts a delegate callback from posting until its task has run or been
// dropped.
class PendingCallbackCount {
public:
    explicit PendingCallbackCount(const std::shared_ptr<WebView::Page>& page) : page_(page) {
        ++page->pendingCallbacks;
    }
    PendingCallbackCount(const PendingCallbackCount&) = delete;
    PendingCallbackCount& operator=(const PendingCallbackCount&) = delete;
    ~PendingCallbackCount() {
        if (auto page = page_.lock()) {
            --page->pendingCallbacks;
        }
    }

private:
    std::weak_ptr<WebView::Page> page_;
};

const wpe_view_backend_exportable_fdo_client kWebFrameSinkClient = {
    nullptr, nullptr, &WebView::Page::onExportShmBuffer, nullptr, nullptr,
};

} // namespace

// ---- the engine's side ---------------------------------------------------------------------------

bool WebView::Page::ensureEngine() {
    if (view) {
        return true;
    }
    if (engineTried) {
        return false;
    }
    engineTried = true;
    if (!WebEngine::start()) {
        return false;
    }
    sink = new WebFrameSink;
    sink->page = weak_from_this();
    sink->exportable = wpe_view_backend_exportable_fdo_create(
        &kWebFrameSinkClient, sink, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    wpe_view_backend* wpeBackend = backend();
    WebKitWebViewBackend* viewBackend = webkit_web_view_backend_new(wpeBackend, &Page::destroySink, sink);
    if (WebKitWebView* sharing = WebEngine::processSharingView()) {
        view = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "related-view", sharing, nullptr));
    } else {
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "web-context",
                                            WebEngine::context(), nullptr));
    }
    WebEngine::viewMade(view);
    wpe_view_backend_dispatch_set_device_scale_factor(wpeBackend, static_cast<float>(deviceScale));
    // Headless, the page is always on a visible, focused screen: an engine
    // that thought otherwise would throttle its timers and stop rendering.
    wpe_view_backend_add_activity_state(wpeBackend, wpe_view_activity_state_visible |
                                                        wpe_view_activity_state_focused |
                                                        wpe_view_activity_state_in_window);
    // A finger's drag moves the page at once; an animated wheel scroll would
    // trail behind it.
    webkit_settings_set_enable_smooth_scrolling(webkit_web_view_get_settings(view), FALSE);
    // The view paints its own background where the page has none.
    WebKitColor transparent{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &transparent);

    g_signal_connect(view, "decide-policy", G_CALLBACK(&Page::onDecidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&Page::onLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(&Page::onLoadFailed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&Page::onWebProcessTerminated), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(&Page::onTitleChanged), this);
    g_signal_connect(view, "resource-load-started", G_CALLBACK(&Page::onResourceLoadStarted), this);
    g_signal_connect(view, "notify::page-id", G_CALLBACK(&Page::onPageIdChanged), this);
    g_signal_connect(view, "user-message-received", G_CALLBACK(&Page::onUserMessage), this);
    openInProxy();
    cancellable = g_cancellable_new();
    wake();
    return true;
}

void WebView::Page::shutdown() {
    owner = nullptr;
    if (!view) {
        return;
    }
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    cancellable = nullptr;
    g_signal_handlers_disconnect_by_data(view, this);
    untrackAllResources();
    if (pageId) {
        WebEngine::pageClosed(*std::exchange(pageId, std::nullopt));
    }
    // The backend, and with it the sink, goes when the engine lets go of the
    // view; frames that still arrive find no page and are let go at once.
    if (!WebEngine::keepAsProcessAnchor(view)) {
        g_object_unref(view);
    }
    view = nullptr;
    sink = nullptr;
    wake();
}

void WebView::Page::notify(std::function<void(WebView&, WebViewDelegate&)> call) {
    auto count = std::make_shared<PendingCallbackCount>(shared_from_this());
    fnd::MainLoop::main().post([weak = weak_from_this(), call = std::move(call), count] {
        const auto page = weak.lock();
        if (!page || !page->owner) {
            return;
        }
        WebView& webView = *page->owner;
        const auto protector = webView.weak_from_this().lock();
        if (const auto delegate = webView.delegate()) {
            call(webView, *delegate);
        }
    });
}

void WebView::Page::decide(WebKitPolicyDecision* decision, NavigationRequest request, bool newWindow) {
    auto held = std::make_shared<HeldPolicyDecision>(decision);
    auto count = std::make_shared<PendingCallbackCount>(shared_from_this());
    fnd::MainLoop::main().post(
        [weak = weak_from_this(), held, count, request = std::move(request), newWindow] {
            auto page = weak.lock();
            if (!page || !page->owner) {
                return;
            }
            bool allowed = true;
            {
                WebView& webView = *page->owner;
                const auto protector = webView.weak_from_this().lock();
                if (const auto delegate = webView.delegate()) {
                    allowed = delegate->webViewShouldStartLoadWithRequest(webView, request);
                }
            }
            // The delegate may have closed the view.
            if (!page->owner || !page->view) {
                return;
            }
            if (!allowed) {
                held->ignore();
                page->awaitingStart = false;
            } else if (newWindow) {
                // There are no other windows: a page's new window opens here.
                held->ignore();
                page->awaitingStart = true;
                page->approvedNewWindowUrl = request.url;
                webkit_web_view_load_uri(page->view, request.url.c_str());
            } else {
                // The engine's proxy lets this load, and only a load the
                // screen allowed, follow a redirect to another server, and
                // lets it start when the page has stopped.
                if (page->pageId) {
                    WebEngine::expectNavigation(*page->pageId, request.url);
                }
                held->use();
            }
            page->wake();
        });
}

void WebView::Page::failWithoutEngine(std::string url) {
    requestedUrl = url;
    WebError error;
    error.domain = WebError::Domain::Engine;
    error.message = "the web engine cannot run here: " + WebEngine::unavailableReason();
    error.failingUrl = url;
    notify([url = std::move(url), error = std::move(error)](WebView& webView, WebViewDelegate& delegate) {
        const NavigationRequest request{url, NavigationType::Other, true, url};
        if (!delegate.webViewShouldStartLoadWithRequest(webView, request)) {
            return;
        }
        delegate.webViewDidStartLoad(webView);
        delegate.webViewDidFailLoadWithError(webView, error);
    });
}

void WebView::Page::failBadAddress(std::string url) {
    WebError error;
    error.domain = WebError::Domain::BadAddress;
    error.message = "\"" + url + "\" is not an address";
    error.failingUrl = std::move(url);
    notify([error = std::move(error)](WebView& webView, WebViewDelegate& delegate) {
        delegate.webViewDidFailLoadWithError(webView, error);
    });
}

gboolean WebView::Page::onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer data) {
    auto* page = static_cast<Page*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        // The proxy's refusal is no page to show.
        if (const auto reason = refusalOf(response)) {
            webkit_policy_decision_ignore(decision);
            page->stopForLimit(webkit_uri_response_get_uri(response), *reason);
            return TRUE;
        }
        // The engine would save what it cannot show in the user's home, over
        // whatever is there: nothing a page loads is ever saved.
        if (const auto why = unshowable(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
            fnd::Log::warning("web: a reply the page cannot show is ignored: " +
                              fnd::Log::redact(webkit_uri_response_get_uri(response)) + ", " + *why);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* uriRequest = webkit_navigation_action_get_request(action);
    const char* uri = uriRequest ? webkit_uri_request_get_uri(uriRequest) : nullptr;
    NavigationRequest request{uri ? uri : "", navigationTypeOf(action)};
    // Read now: by the time the delegate answers, the view may show the next page.
    if (const char* current = webkit_web_view_get_uri(view)) {
        request.sourceUrl = current;
    }
    if (!page->approvedNewWindowUrl.empty()) {
        const bool approved = request.url == page->approvedNewWindowUrl;
        page->approvedNewWindowUrl.clear();
        if (approved && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            if (page->pageId) {
                WebEngine::expectNavigation(*page->pageId, request.url);
            }
            webkit_policy_decision_use(decision);
            return TRUE;
        }
    }
    page->decide(decision, std::move(request), type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
    return TRUE;
}

void WebView::Page::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* page = static_cast<Page*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        page->awaitingStart = false;
        page->loadActive = true;
        page->loadFailureReported = false;
        page->limitStop.clear();
        page->resumeInProxy();
        page->pageBytes = 0;
        if (page->owner) {
            page->owner->hideStopNotice();
        }
        page->finishedTitle.clear();
        page->engineTitleCurrent = false;
        ++page->loadGeneration;
        // Only a frame of the page now loading shows it.
        page->frameShowsSomething = false;
        page->notify(
            [](WebView& webView, WebViewDelegate& delegate) { delegate.webViewDidStartLoad(webView); });
    } else if (event == WEBKIT_LOAD_FINISHED) {
        page->loadActive = false;
        if (page->loadFailureReported) {
            return;
        }
        page->finishLoad();
    }
}

void WebView::Page::openInProxy() {
    pageId = webkit_web_view_get_page_id(view);
    WebEngine::pageOpened(*pageId);
    if (!limitStop.empty()) {
        WebEngine::stopPage(*pageId);
    }
}

void WebView::Page::resumeInProxy() {
    if (pageId) {
        WebEngine::resumePage(*pageId);
    }
}

void WebView::Page::willLoadNextPage() {
    awaitingStart = true;
    resumeInProxy();
}

// The engine may give the page another identifier (a page moved to another
// web process); its requests carry the new one's stamp from then on.
void WebView::Page::onPageIdChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* page = static_cast<Page*>(data);
    if (page->pageId && *page->pageId == webkit_web_view_get_page_id(view)) {
        return;
    }
    if (page->pageId) {
        WebEngine::pageClosed(*page->pageId);
    }
    page->openInProxy();
}

gboolean WebView::Page::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    if (g_strcmp0(webkit_user_message_get_name(message), WebProcessExtension::kProcessMessage) != 0) {
        return FALSE;
    }
    auto* page = static_cast<Page*>(data);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_INT32)) {
        page->webProcessId = g_variant_get_int32(parameters);
        WebEngine::webProcessStarted(page->webProcessId);
    }
    return TRUE;
}

void WebView::Page::onTitleChanged(WebKitWebView*, GParamSpec*, gpointer data) {
    // While a load is under way the engine only clears the old title.
    auto* page = static_cast<Page*>(data);
    if (!page->loadActive) {
        page->engineTitleCurrent = true;
    }
}

void WebView::Page::finishLoad() {
    // The delegate hears of the finish once the title is known, so that it
    // can read it then; the count keeps waits from ending in between.
    auto count = std::make_shared<PendingCallbackCount>(shared_from_this());
    auto* call = new ScriptCall;
    call->completion = [weak = weak_from_this(), count,
                        generation = loadGeneration](const ScriptResult& result) {
        auto page = weak.lock();
        if (!page) {
            return;
        }
        if (generation == page->loadGeneration) {
            page->finishedTitle = result.string().value_or("");
        }
        page->notify(
            [](WebView& webView, WebViewDelegate& delegate) { delegate.webViewDidFinishLoad(webView); });
        page->fitPageToWidth();
        page->awaitPaint();
    };
    webkit_web_view_run_javascript(view, "document.title", cancellable, &Page::onScriptFinished, call);
    wake();
}

void WebView::Page::awaitPaint() {
    painting = true;
    paintDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPaintFenceSeconds);
    auto* call = new ScriptCall;
    call->completion = [weak = weak_from_this()](const ScriptResult& result) {
        if (auto page = weak.lock()) {
            page->painting = result.ok;
            page->pollPaint();
        }
    };
    webkit_web_view_run_javascript(view, kStartPaintFenceScript, cancellable, &Page::onScriptFinished, call);
    wake();
}

void WebView::Page::after(unsigned milliseconds, void (Page::*step)()) {
    struct Pending {
        std::weak_ptr<Page> page;
        void (Page::*step)();
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, milliseconds,
        [](gpointer data) -> gboolean {
            const auto* pending = static_cast<Pending*>(data);
            if (auto page = pending->page.lock()) {
                ((*page).*(pending->step))();
            }
            return G_SOURCE_REMOVE;
        },
        new Pending{weak_from_this(), step}, [](gpointer data) { delete static_cast<Pending*>(data); });
    wake();
}

bool WebView::Page::pageShown(const ScriptResult& fence) const {
    const fnd::Value reading = fence.value();
    const auto state = reading.is_number_integer() ? reading.get<int>() : kFenceOpen;
    return state == kFenceNothingToShow || (state == kFenceContentToShow && frameShowsSomething);
}

void WebView::Page::pollPaint() {
    if (!painting || !view || std::chrono::steady_clock::now() > paintDeadline) {
        painting = false;
        return;
    }
    auto* call = new ScriptCall;
    call->completion = [weak = weak_from_this()](const ScriptResult& result) {
        if (auto page = weak.lock()) {
            page->painting = result.ok && !page->pageShown(result);
            if (page->painting) {
                page->after(kPaintPollMilliseconds, &Page::pollPaint);
            }
        }
    };
    webkit_web_view_run_javascript(view, kPaintFenceScript, cancellable, &Page::onScriptFinished, call);
    wake();
}

gboolean WebView::Page::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error,
                                     gpointer data) {
    auto* page = static_cast<Page*>(data);
    page->awaitingStart = false;
    if (!page->loadFailureReported) {
        page->loadFailureReported = true;
        WebError failure = webErrorFrom(error, failingUri);
        page->notify([failure = std::move(failure)](WebView& webView, WebViewDelegate& delegate) {
            delegate.webViewDidFailLoadWithError(webView, failure);
        });
    }
    // Handled: the engine shows no error page of its own.
    return TRUE;
}

void WebView::Page::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                           gpointer data) {
    auto* page = static_cast<Page*>(data);
    // Ended from outside for its memory (see WebProcessWatch), it looks to
    // the engine as if it crashed.
    const bool outgrewMemory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ||
                               (page->webProcessId && WebEngine::webProcessEndedForMemory(page->webProcessId));
    page->webProcessId = 0;
    const char* why = outgrewMemory                        ? "ran out of memory"
                      : reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                                                             : "was ended";
    fnd::Log::warning(std::string("web: the page's web process ") + why);
    // No frame comes from the dead process; the next one starts afresh.
    page->frameUndrawn = false;
    page->resized = false;
    const std::string pageUrl = page->view && webkit_web_view_get_uri(page->view)
                                    ? webkit_web_view_get_uri(page->view)
                                    : page->requestedUrl;
    if (outgrewMemory) {
        // A page that takes more than its process may have broke a limit as
        // surely as one that loads too much.
        page->stopForLimit(pageUrl, "its web process needed more than " +
                                        std::to_string(WebEngine::kWebProcessMemoryLimitMegabytes) + " MB");
    } else if (page->owner) {
        // Nothing more of the page comes (its last frame stays, or nothing):
        // it says why, as a page stopped for a limit does.
        page->owner->showStopNotice(fnd::Log::redact(pageUrl) + ": its web process " + why);
    }
    const bool loading = page->loadActive || page->awaitingStart;
    page->loadActive = false;
    page->awaitingStart = false;
    if (loading && !page->loadFailureReported) {
        page->loadFailureReported = true;
        WebError failure;
        failure.domain = WebError::Domain::WebProcess;
        failure.code = static_cast<int>(reason);
        failure.message = std::string("the web process ") + why;
        failure.failingUrl = pageUrl;
        page->notify([failure = std::move(failure)](WebView& webView, WebViewDelegate& delegate) {
            delegate.webViewDidFailLoadWithError(webView, failure);
        });
    }
}

void WebView::Page::onResourceLoadStarted(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*,
                                          gpointer data) {
    static_cast<Page*>(data)->trackResource(resource);
}

void WebView::Page::onResourceSentRequest(WebKitWebResource* resource, WebKitURIRequest* request,
                                          WebKitURIResponse*, gpointer data) {
    auto* page = static_cast<Page*>(data);
    if (auto found = page->resourcesInFlight.find(resource); found != page->resourcesInFlight.end()) {
        found->second.origin = originOf(webkit_uri_request_get_uri(request));
    }
}

void WebView::Page::onResourceFinished(WebKitWebResource* resource, gpointer data) {
    static_cast<Page*>(data)->resourceEnded(resource);
}

void WebView::Page::onResourceFailed(WebKitWebResource* resource, GError*, gpointer data) {
    static_cast<Page*>(data)->resourceEnded(resource);
}

// A reply's head says how much it brings before any of it comes: the engine's
// proxy tells every plain http reply's length so.
void WebView::Page::onResourceResponse(WebKitWebResource* resource, GParamSpec*, gpointer data) {
    WebKitURIResponse* response = webkit_web_resource_get_response(resource);
    if (response) {
        static_cast<Page*>(data)->countPart(resource, webkit_uri_response_get_content_length(response), 0);
    }
}

void WebView::Page::onResourceReceivedData(WebKitWebResource* resource, guint64 length, gpointer data) {
    static_cast<Page*>(data)->countPart(resource, 0, length);
}

void WebView::Page::countPart(WebKitWebResource* resource, std::uint64_t announced, std::uint64_t received) {
    const auto found = resourcesInFlight.find(resource);
    if (found == resourcesInFlight.end()) {
        return;
    }
    Part& part = found->second;
    const std::uint64_t before = part.counted();
    part.announcedBytes = std::max(part.announcedBytes, announced);
    part.receivedBytes += received;
    const std::uint64_t more = part.counted() - before;
    pageBytes += more;
    const double now = fnd::Clock::monotonic();
    viewLoads.add(more, now);
    const EngineLoadLimits limits = WebEngine::loadLimits();
    if (pageBytes > limits.maximumPageBytes) {
        stopForLimit(webkit_web_resource_get_uri(resource),
                     "the page's parts come to more than " + std::to_string(limits.maximumPageBytes) + " bytes");
    } else if (viewLoads.total(now, limits.viewWindowSeconds) > limits.maximumViewBytes) {
        stopForLimit(webkit_web_resource_get_uri(resource),
                     "the view's pages loaded more than " + std::to_string(limits.maximumViewBytes) +
                         " bytes within " + fnd::format("%g", limits.viewWindowSeconds) + " seconds");
    }
}

// A part the proxy refused arrives as the proxy's reply (the engine calls
// the load finished or failed, by the part's kind).
void WebView::Page::resourceEnded(WebKitWebResource* resource) {
    if (const auto reason = refusalOf(webkit_web_resource_get_response(resource))) {
        stopForLimit(webkit_web_resource_get_uri(resource), *reason);
    }
    untrackResource(resource);
}

void WebView::Page::trackResource(WebKitWebResource* resource) {
    if (resourcesInFlight.contains(resource)) {
        return;
    }
    resourcesInFlight.emplace(WEBKIT_WEB_RESOURCE(g_object_ref(resource)),
                              Part{originOf(webkit_web_resource_get_uri(resource))});
    g_signal_connect(resource, "sent-request", G_CALLBACK(&Page::onResourceSentRequest), this);
    g_signal_connect(resource, "notify::response", G_CALLBACK(&Page::onResourceResponse), this);
    g_signal_connect(resource, "received-data", G_CALLBACK(&Page::onResourceReceivedData), this);
    g_signal_connect(resource, "finished", G_CALLBACK(&Page::onResourceFinished), this);
    g_signal_connect(resource, "failed", G_CALLBACK(&Page::onResourceFailed), this);
    if (!limitStop.empty() && !awaitingStart && view) {
        // A stopped page's script may go on asking; none of it loads until
        // the view is given its next page.
        webkit_web_view_stop_loading(view);
        wake();
    }
}

void WebView::Page::untrackResource(WebKitWebResource* resource) {
    const auto found = resourcesInFlight.find(resource);
    if (found == resourcesInFlight.end()) {
        return;
    }
    resourcesInFlight.erase(found);
    g_signal_handlers_disconnect_by_data(resource, this);
    g_object_unref(resource);
}

void WebView::Page::untrackAllResources() {
    for (const auto& [resource, part] : std::exchange(resourcesInFlight, {})) {
        g_signal_handlers_disconnect_by_data(resource, this);
        g_object_unref(resource);
    }
}

bool WebView::Page::loadsFrom(const std::string& origin) const {
    return std::any_of(resourcesInFlight.begin(), resourcesInFlight.end(),
                       [&origin](const auto& entry) { return entry.second.origin == origin; });
}

// The first broken limit of a load stops the whole page: what is left of it
// would load without the part it needed, or break the limit again.
void WebView::Page::stopForLimit(const std::string& url, const std::string& reason) {
    if (!limitStop.empty() || !view) {
        return;
    }
    limitStop = fnd::Log::redact(url) + ": " + reason;
    const char* pageUrl = webkit_web_view_get_uri(view);
    fnd::Log::warning("web: the page " + fnd::Log::redact(pageUrl ? pageUrl : requestedUrl) +
                      " stopped loading: " + limitStop);
    if (owner) {
        owner->showStopNotice(limitStop);
    }
    if (pageId) {
        WebEngine::stopPage(*pageId);
    }
    const bool loading = loadActive || awaitingStart;
    if (loading && !loadFailureReported) {
        loadFailureReported = true;
        WebError failure;
        failure.domain = WebError::Domain::Limit;
        failure.message = limitStop;
        failure.failingUrl = url;
        notify([failure = std::move(failure)](WebView& webView, WebViewDelegate& delegate) {
            delegate.webViewDidFailLoadWithError(webView, failure);
        });
    }
    webkit_web_view_stop_loading(view);
    wake();
}

void WebView::Page::onScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
    GError* error = nullptr;
    WebKitJavascriptResult* javascript =
        webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    ScriptResult scriptResult = scriptResultOf(javascript, error);
    if (javascript) {
        webkit_javascript_result_unref(javascript);
    }
    if (error) {
        g_error_free(error);
    }
    deliverScriptResult(std::move(call->completion), std::move(scriptResult));
}

void WebView::Page::fitPageToWidth() {
    if (!owner || !owner->scalesPageToFit_ || !view) {
        return;
    }
    auto* call = new ScriptCall;
    call->completion = [weak = weak_from_this()](const ScriptResult& result) {
        auto page = weak.lock();
        if (!page || !page->view || !page->owner || !page->owner->scalesPageToFit_) {
            return;
        }
        const double viewWidth = page->owner->bounds().width();
        const fnd::Value measured = result.value();
        const double contentWidth = measured.is_number() ? measured.get<double>() : 0;
        if (contentWidth > viewWidth && viewWidth > 0) {
            webkit_web_view_set_zoom_level(page->view, viewWidth / contentWidth);
            page->wake();
        }
    };
    webkit_web_view_run_javascript(view, kContentWidthScript, cancellable, &Page::onScriptFinished, call);
}

void WebView::Page::onExportShmBuffer(void* data, wpe_fdo_shm_exported_buffer* buffer) {
    auto* frameSink = static_cast<WebFrameSink*>(data);
    if (auto page = frameSink->page.lock(); page && page->owner) {
        page->receiveFrame(buffer);
    } else {
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(frameSink->exportable);
    }
    // The pixels are copied: the engine may draw into the buffer again.
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(frameSink->exportable, buffer);
}

void WebView::Page::destroySink(gpointer data) {
    auto* frameSink = static_cast<WebFrameSink*>(data);
    wpe_view_backend_exportable_fdo_destroy(frameSink->exportable);
    delete frameSink;
}

void WebView::Page::receiveFrame(wpe_fdo_shm_exported_buffer* buffer) {
    wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
    const uint32_t format = shm ? wl_shm_buffer_get_format(shm) : 0;
    const bool opaque = format == WL_SHM_FORMAT_XRGB8888;
    if (!shm || (format != WL_SHM_FORMAT_ARGB8888 && !opaque)) {
        if (!warnedAboutFormat) {
            warnedAboutFormat = true;
            fnd::Log::warning("web: the engine exported a frame in a pixel format the view cannot show");
        }
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(sink->exportable);
        return;
    }
    const int frameWidth = wl_shm_buffer_get_width(shm);
    const int frameHeight = wl_shm_buffer_get_height(shm);
    const int sourceStride = wl_shm_buffer_get_stride(shm);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frameWidth, frameHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(sink->exportable);
        return;
    }
    cairo_surface_flush(surface);
    unsigned char* target = cairo_image_surface_get_data(surface);
    const int targetStride = cairo_image_surface_get_stride(surface);
    const size_t rowBytes = static_cast<size_t>(std::min({sourceStride, targetStride, frameWidth * 4}));
    // Both are 32-bit native-endian ARGB with premultiplied alpha: a pixel
    // that shows nothing is all zero.
    bool showsSomething = opaque && frameWidth > 0 && frameHeight > 0;
    wl_shm_buffer_begin_access(shm);
    const auto* source = static_cast<const unsigned char*>(wl_shm_buffer_get_data(shm));
    for (int y = 0; y < frameHeight; ++y) {
        auto* row = target + static_cast<size_t>(y) * static_cast<size_t>(targetStride);
        std::memcpy(row, source + static_cast<size_t>(y) * static_cast<size_t>(sourceStride), rowBytes);
        auto* pixels = reinterpret_cast<uint32_t*>(row);
        if (opaque) {
            for (int x = 0; x < frameWidth; ++x) {
                pixels[x] |= 0xFF000000u;
            }
        } else if (!showsSomething) {
            showsSomething = std::any_of(pixels, pixels + rowBytes / 4, [](uint32_t pixel) { return pixel != 0; });
        }
    }
    wl_shm_buffer_end_access(shm);
    cairo_surface_mark_dirty(surface);
    auto image = gfx::Image::adoptSurface(surface, deviceScale);
    if (holdingFrames) {
        heldFrame = std::move(image);
        heldFrameShowsSomething = showsSomething;
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(sink->exportable);
        return;
    }
    showFrame(std::move(image), showsSomething);
    frameUndrawn = true;
    after(kUndrawnFrameMilliseconds, &Page::acknowledgeFrame);
}

void WebView::Page::showFrame(std::shared_ptr<gfx::Image> image, bool showsSomething) {
    frame = std::move(image);
    frameShowsSomething = showsSomething;
    ++frames;
    if (owner) {
        owner->setNeedsDisplay();
    }
}

bool WebView::Page::frameFitsView() const {
    return frame && std::abs(frame->size().width - width) < 1 && std::abs(frame->size().height - height) < 1;
}

bool WebView::Page::awaitsFrameOfItsSize() const {
    return view && resized && frame && !frameFitsView() && owner && !owner->bounds().isEmpty();
}

void WebView::Page::acknowledgeFrame() {
    if (!frameUndrawn || !sink) {
        return;
    }
    frameUndrawn = false;
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(sink->exportable);
    wake();
}

void WebView::Page::pointer(wpe_input_pointer_event_type type, gfx::Point point, uint32_t button,
                            uint32_t state) {
    if (!ensureEngine()) {
        return;
    }
    // The engine takes positions in device pixels.
    wpe_input_pointer_event event{};
    event.type = type;
    event.time = inputTime();
    event.x = static_cast<int>(std::lround(point.x * deviceScale));
    event.y = static_cast<int>(std::lround(point.y * deviceScale));
    event.button = button;
    event.state = state;
    event.modifiers = state && button == 1 ? wpe_input_pointer_modifier_button1 : 0;
    wpe_view_backend_dispatch_pointer_event(backend(), &event);
    wake();
}

void WebView::Page::key(uint32_t keysym) {
    if (!ensureEngine()) {
        return;
    }
    wpe_input_keyboard_event event{};
    event.time = inputTime();
    event.key_code = keysym;
    event.pressed = true;
    wpe_view_backend_dispatch_keyboard_event(backend(), &event);
    event.pressed = false;
    wpe_view_backend_dispatch_keyboard_event(backend(), &event);
    wake();
}

// ---- WebView ------------------------------------------------------------------------------------

namespace {

// Every web view alive, for anyLoading(); main thread only.
std::vector<const WebView*>& liveWebViews() {
    static std::vector<const WebView*> views;
    return views;
}

} // namespace

void WebView::stopPageCutByProxy(const EngineLoadRefusal& cut) {
    const auto& views = liveWebViews();
    const auto isCutPage = [&cut](const WebView* view) { return view->page_->pageId == cut.page; };
    if (cut.page) {
        if (const auto found = std::find_if(views.begin(), views.end(), isCutPage); found != views.end()) {
            (*found)->page_->stopForLimit(cut.url, cut.reason);
            return;
        }
        // A page its view has not heard of yet (the engine has just moved
        // it to another web process) is told by where it loads from.
    }
    const std::string origin = originOf(cut.url.c_str());
    const auto loadsFromOrigin = [&origin](const WebView* view) { return view->page_->loadsFrom(origin); };
    if (std::count_if(views.begin(), views.end(), loadsFromOrigin) == 1) {
        (*std::find_if(views.begin(), views.end(), loadsFromOrigin))->page_->stopForLimit(cut.url, cut.reason);
    }
}

std::string WebView::limitStop() const {
    return page_->limitStop;
}

bool WebView::anyPageInProgress() {
    const auto& views = liveWebViews();
    // Between the engine's finish and the delegate hearing of it the page
    // reads its title: neither loading nor painting yet, but not at rest.
    return std::any_of(views.begin(), views.end(), [](const WebView* view) {
        return view->isLoading() || view->page_->painting || view->hasPendingCallbacks() ||
               view->page_->awaitsFrameOfItsSize();
    });
}

WebView::WebView(fnd::Passkey key, const gfx::Rect& frame) : ui::View(key, frame), page_(fnd::make<Page>()) {
    liveWebViews().push_back(this);
    page_->owner = this;
    page_->deviceScale = fnd::Device::scale();
    page_->width = std::max(1, static_cast<int>(std::lround(bounds().width())));
    page_->height = std::max(1, static_cast<int>(std::lround(bounds().height())));
    setBackgroundColor(gfx::Color::whiteColor());
    setClipsToBounds(true);
}

WebView::~WebView() {
    std::erase(liveWebViews(), this);
    page_->shutdown();
}

std::string WebView::className() const {
    return "WebView";
}

void WebView::loadRequest(const std::string& url) {
    // The engine would show an empty page for these, as if they had loaded.
    if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr)) {
        page_->failBadAddress(url);
        return;
    }
    if (!page_->ensureEngine()) {
        page_->failWithoutEngine(url);
        return;
    }
    page_->requestedUrl = url;
    page_->willLoadNextPage();
    webkit_web_view_load_uri(page_->view, url.c_str());
    page_->wake();
}

void WebView::loadFile(const std::filesystem::path& path) {
    GError* error = nullptr;
    char* uri = g_filename_to_uri(std::filesystem::absolute(path).c_str(), nullptr, &error);
    if (!uri) {
        fnd::Log::warning("web: " + path.string() + " is not a file path the engine can load: " +
                          (error && error->message ? error->message : ""));
        if (error) {
            g_error_free(error);
        }
        loadRequest("file://" + path.string());
        return;
    }
    const std::string url = uri;
    g_free(uri);
    loadRequest(url);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    const std::string base = baseUrl.empty() ? std::string("about:blank") : baseUrl;
    if (!page_->ensureEngine()) {
        page_->failWithoutEngine(base);
        return;
    }
    page_->requestedUrl = base;
    page_->willLoadNextPage();
    GBytes* bytes = g_bytes_new(html.data(), html.size());
    webkit_web_view_load_bytes(page_->view, bytes, "text/html", "UTF-8", base.c_str());
    g_bytes_unref(bytes);
    page_->wake();
}

void WebView::reload() {
    if (!page_->view) {
        if (!page_->requestedUrl.empty()) {
            loadRequest(page_->requestedUrl);
        }
        return;
    }
    page_->willLoadNextPage();
    webkit_web_view_reload(page_->view);
    page_->wake();
}

void WebView::stopLoading() {
    page_->awaitingStart = false;
    if (page_->view) {
        webkit_web_view_stop_loading(page_->view);
        page_->wake();
    }
}

void WebView::goBack() {
    if (canGoBack()) {
        page_->willLoadNextPage();
        webkit_web_view_go_back(page_->view);
        page_->wake();
    }
}

void WebView::goForward() {
    if (canGoForward()) {
        page_->willLoadNextPage();
        webkit_web_view_go_forward(page_->view);
        page_->wake();
    }
}

bool WebView::canGoBack() const {
    return page_->view && webkit_web_view_can_go_back(page_->view);
}

bool WebView::canGoForward() const {
    return page_->view && webkit_web_view_can_go_forward(page_->view);
}

bool WebView::isLoading() const {
    return page_->awaitingStart || (page_->view && webkit_web_view_is_loading(page_->view));
}

std::string WebView::url() const {
    if (page_->view) {
        if (const char* uri = webkit_web_view_get_uri(page_->view)) {
            return uri;
        }
    }
    return page_->requestedUrl;
}

int WebView::httpStatus() const {
    if (!page_->view) {
        return 0;
    }
    WebKitWebResource* resource = webkit_web_view_get_main_resource(page_->view);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

std::string WebView::title() const {
    if (!page_->engineTitleCurrent) {
        return page_->finishedTitle;
    }
    if (page_->view) {
        if (const char* text = webkit_web_view_get_title(page_->view)) {
            return text;
        }
    }
    return {};
}

void WebView::evaluateJavaScript(const std::string& script,
                                 std::function<void(const ScriptResult&)> completion) {
    if (!page_->ensureEngine()) {
        ScriptResult failed;
        failed.error = "the web engine cannot run here: " + WebEngine::unavailableReason();
        deliverScriptResult(std::move(completion), std::move(failed));
        return;
    }
    auto* call = new ScriptCall{std::move(completion)};
    webkit_web_view_run_javascript(page_->view, script.c_str(), page_->cancellable, &Page::onScriptFinished,
                                   call);
    page_->wake();
}

void WebView::setScalesPageToFit(bool scales) {
    scalesPageToFit_ = scales;
    if (!scales && page_->view) {
        webkit_web_view_set_zoom_level(page_->view, 1.0);
        page_->wake();
    }
}

std::shared_ptr<gfx::Image> WebView::currentFrame() const {
    return page_->frame;
}

unsigned long WebView::frameCount() const {
    return page_->frames;
}

bool WebView::hasUndrawnFrame() const {
    return page_->frameUndrawn;
}

bool WebView::hasPendingCallbacks() const {
    return page_->pendingCallbacks > 0;
}

void WebView::terminateWebProcessForTests() {
    if (page_->view) {
        webkit_web_view_terminate_web_process(page_->view);
        page_->wake();
    }
}

void WebView::holdFramesForTests(bool hold) {
    page_->holdingFrames = hold;
    if (!hold && page_->heldFrame) {
        // The engine had it taken when it came.
        page_->showFrame(std::move(page_->heldFrame), page_->heldFrameShowsSomething);
        page_->heldFrame.reset();
    }
}

void WebView::insertText(const std::string& text) {
    const char* cursor = text.c_str();
    const char* end = cursor + text.size();
    while (cursor < end) {
        const gunichar character = g_utf8_get_char_validated(cursor, end - cursor);
        if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
            fnd::Log::warning("web: typed text is not UTF-8; the rest is left out");
            return;
        }
        if (character == '\n') {
            pressKey(WebKey::Return);
        } else {
            page_->key(wpe_unicode_to_key_code(character));
        }
        cursor = g_utf8_next_char(cursor);
    }
}

void WebView::pressKey(WebKey key) {
    uint32_t keysym = WPE_KEY_Return;
    switch (key) {
    case WebKey::Return:
        keysym = WPE_KEY_Return;
        break;
    case WebKey::Backspace:
        keysym = WPE_KEY_BackSpace;
        break;
    case WebKey::Tab:
        keysym = WPE_KEY_Tab;
        break;
    case WebKey::Escape:
        keysym = WPE_KEY_Escape;
        break;
    case WebKey::Left:
        keysym = WPE_KEY_Left;
        break;
    case WebKey::Right:
        keysym = WPE_KEY_Right;
        break;
    case WebKey::Up:
        keysym = WPE_KEY_Up;
        break;
    case WebKey::Down:
        keysym = WPE_KEY_Down;
        break;
    }
    page_->key(keysym);
}

void WebView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    if (page_->frame) {
        // A frame of another size stays at its own: stretched, the page
        // would look distorted until the next frame comes.
        const gfx::Size size = page_->frameFitsView() ? bounds().size : page_->frame->size();
        context.drawImage(*page_->frame, gfx::Rect({0, 0}, size));
    }
    page_->acknowledgeFrame();
}

std::optional<gfx::Size> WebView::shownPictureSize() const {
    return page_->frame ? std::optional(page_->frame->size()) : std::nullopt;
}

void WebView::didMoveToWindow() {
    const double scale = fnd::Device::scale();
    if (scale != page_->deviceScale) {
        page_->deviceScale = scale;
        if (auto* wpeBackend = page_->backend()) {
            wpe_view_backend_dispatch_set_device_scale_factor(wpeBackend, static_cast<float>(scale));
            page_->wake();
        }
    }
}

void WebView::showStopNotice(const std::string& why) {
    if (!stopNotice_) {
        stopNotice_ = fnd::make<ui::Label>(gfx::Rect({0, 0}, bounds().size));
        stopNotice_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                         ui::AutoresizingMask::FlexibleHeight);
        stopNotice_->setNumberOfLines(0);
        stopNotice_->setTextAlignment(gfx::TextAlignment::Center);
        stopNotice_->setAdjustsFontSizeToFitWidth(true);
        stopNotice_->setBackgroundColor(gfx::Color::whiteColor());
        stopNotice_->setTextColor(gfx::Color::darkGrayColor());
        addSubview(stopNotice_);
    }
    stopNotice_->setText(fnd::format(fnd::localized("The page stopped loading: %@"), why));
    stopNotice_->setHidden(false);
    bringSubviewToFront(stopNotice_);
}

void WebView::hideStopNotice() {
    if (stopNotice_) {
        stopNotice_->setHidden(true);
    }
}

void WebView::boundsSizeDidChange(gfx::Size oldSize) {
    ui::View::boundsSizeDidChange(oldSize);
    page_->width = std::max(1, static_cast<int>(std::lround(bounds().width())));
    page_->height = std::max(1, static_cast<int>(std::lround(bounds().height())));
    page_->resized = true;
    if (auto* wpeBackend = page_->backend()) {
        wpe_view_backend_dispatch_set_size(wpeBackend, static_cast<uint32_t>(page_->width),
                                           static_cast<uint32_t>(page_->height));
        page_->wake();
    }
}

void WebView::touchesBegan(const ui::Touch& touch) {
    touchStart_ = touch.locationInView(this);
    touchLast_ = touchStart_;
    touchIsDrag_ = false;
    page_->pointer(wpe_input_pointer_event_type_motion, touchStart_, 0, 0);
}

void WebView::touchesMoved(const ui::Touch& touch) {
    const gfx::Point point = touch.locationInView(this);
    if (!touchIsDrag_ && std::hypot(point.x - touchStart_.x, point.y - touchStart_.y) > kDragThreshold) {
        touchIsDrag_ = true;
    }
    if (touchIsDrag_ && scrollEnabled_ && page_->ensureEngine()) {
        // A finger moving up scrolls the page down, as a wheel turned
        // towards the user does.
        wpe_input_axis_2d_event event{};
        event.base.type = static_cast<wpe_input_axis_event_type>(wpe_input_axis_event_type_mask_2d |
                                                                 wpe_input_axis_event_type_motion_smooth);
        event.base.time = inputTime();
        event.base.x = static_cast<int>(std::lround(point.x * page_->deviceScale));
        event.base.y = static_cast<int>(std::lround(point.y * page_->deviceScale));
        // In device pixels, like the positions, so that the page follows the
        // finger point for point.
        event.x_axis = (point.x - touchLast_.x) * page_->deviceScale;
        event.y_axis = (point.y - touchLast_.y) * page_->deviceScale;
        wpe_view_backend_dispatch_axis_event(page_->backend(), &event.base);
        page_->wake();
    }
    touchLast_ = point;
}

void WebView::touchesEnded(const ui::Touch& touch) {
    if (touchIsDrag_) {
        touchIsDrag_ = false;
        return;
    }
    const gfx::Point point = touch.locationInView(this);
    page_->pointer(wpe_input_pointer_event_type_motion, point, 0, 0);
    page_->pointer(wpe_input_pointer_event_type_button, point, 1, 1);
    page_->pointer(wpe_input_pointer_event_type_button, point, 1, 0);
}

void WebView::touchesCancelled(const ui::Touch&) {
    touchIsDrag_ = false;
}

std::string WebView::description() const {
    std::string text = ui::View::description();
    const std::string address = url();
    if (!address.empty()) {
        text += " url=" + address;
    }
    const std::string pageTitle = title();
    if (!pageTitle.empty()) {
        text += " title=\"" + pageTitle + "\"";
    }
    if (isLoading()) {
        text += " loading";
    }
    if (!page_->limitStop.empty()) {
        text += " stopped: " + page_->limitStop;
    }
    return text;
}

} // namespace web
