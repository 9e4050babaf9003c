#include "platform/web/WebEngine.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/web/LoopbackProxy.h"
#include "platform/web/MainContextPump.h"
#include "platform/web/ProcessStatus.h"
#include "platform/web/ProxyPages.h"
#include "platform/web/WebProcessExtension.h"
#include "platform/web/WebProcessWatch.h"
#include "platform/web/WebView.h"

namespace web {

namespace {

// The fdo backend's library as the runtime package installs it (the
// unversioned name exists only with the development package).
constexpr const char* kFdoBackendLibrary = "libWPEBackend-fdo-1.0.so.1";
constexpr const char* kEngineHelperProcesses[] = {"WPEWebProcess", "WPENetworkProcess"};
constexpr const char* kProcessGenerationKey = "velmora-process-generation";
// Each page a web process shows binds the fdo backend's globals on the
// process's one connection to this process, and some of them (the
// compositor among them) have no request that lets go: their records here
// live as long as the connection, about a kilobyte a page. A long session
// makes a page for each screen's banner, so the shared process is let go of
// after this many pages; the next page starts a new one (half a second of
// processor time once in a hundred pages), and the old one ends with its
// last page, its connection's records with it.
constexpr unsigned kPagesPerSharedProcess = 100;
// About eight times what the network process holds at work, far more than a
// whole page within the proxy's limits brings.
constexpr guint kNetworkProcessMemoryLimitMegabytes = 320;
// The web process (WebEngine::kWebProcessMemoryLimitMegabytes) holds some
// hundred megabytes of its own with the pages of a screen, and at most a
// page's worth of load limit (see EngineLoadLimits::maximumPageBytes) on
// top; what a page's script makes of it (pictures decoded, data copied) is
// bounded there. Past half of it the process gives back what it can spare;
// it is ended past the limit. It is measured once a second, since a script
// can take memory fast.
constexpr double kWebProcessGiveBackThreshold = 0.5;
constexpr double kWebProcessGiveBackHardThreshold = 0.75;
constexpr double kWebProcessMemoryPollSeconds = 1;
// How long the end of the process waits for the proxy's connections to close
// once the engine's processes have gone.
constexpr double kProxyConnectionsEndSeconds = 5;

struct EngineState {
    EngineState() { g_weak_ref_init(&newestView, nullptr); }
    bool tried = false;
    WebKitWebContext* context = nullptr;
    // A blank view owned by the engine; it keeps the shared web process.
    WebKitWebView* processAnchor = nullptr;
    // Weak: it goes with its screen.
    GWeakRef newestView;
    // Counts the shared processes forgotten; a view remembers the one it
    // was made in.
    unsigned processGeneration = 0;
    // Pages made in the shared process since it started.
    unsigned pagesInSharedProcess = 0;
    unsigned pagesPerSharedProcess = kPagesPerSharedProcess;
    std::string unavailableReason;
    bool refusedForTests = false;
    LoopbackProxy* proxy = nullptr;
    // Never destroyed, as the proxy.
    WebProcessWatch* memoryWatch = nullptr;
};

EngineState& engineState() {
    static EngineState state;
    return state;
}

std::optional<std::string> missingHelper(const std::filesystem::path& folder) {
    for (const char* name : kEngineHelperProcesses) {
        const std::filesystem::path helper = folder / name;
        if (::access(helper.c_str(), X_OK) != 0) {
            return helper.string();
        }
    }
    return std::nullopt;
}

// The web process draws with Mesa in software and keeps compiled shaders on
// disk; they belong with the application's other caches, not in the user's
// home. Mesa makes its files and folders below the folder it is given and
// follows any link it finds there, so the folder is refused when it is one
// (or another user's) and when anything below it could lead a write out of
// it; the shaders are then not kept at all rather than written wherever the
// link leads.
std::optional<std::filesystem::path> shaderCacheFolder() {
    const auto shaders = fnd::AppDirectories::cachesFolder(std::filesystem::path("WebKit") / "shaders");
    if (!shaders) {
        fnd::Log::warning("web: compiled shaders are not kept: their cache folder is refused");
        return std::nullopt;
    }
    if (const auto problem = fnd::PrivateFiles::treeProblem(*shaders)) {
        fnd::Log::error("web: compiled shaders are not kept: in their cache folder, " + *problem);
        return std::nullopt;
    }
    return shaders;
}

// A folder the user chose stays.
void placeEngineCaches() {
    if (g_getenv("MESA_SHADER_CACHE_DIR")) {
        return;
    }
    if (const auto shaders = shaderCacheFolder()) {
        g_setenv("MESA_SHADER_CACHE_DIR", shaders->c_str(), TRUE);
    } else {
        g_setenv("MESA_SHADER_CACHE_DISABLE", "true", FALSE);
    }
}

// Where the kernel backs anonymous memory with huge pages whenever it can,
// the web process's scattered allocations hold two megabytes where they
// touch a few kilobytes: the tablet's help pages measured 307 MB against
// its bound, 180 MB in small pages. The engine's helpers inherit this
// process's choice when they start, so it is made before they do; this
// process gives up nothing it needs.
void keepHelpersOffHugePages() {
    if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
        fnd::Log::warning(std::string("web: the engine's processes may use huge pages: ") + std::strerror(errno));
    }
}

// Without a session bus there is no accessibility bus either; an empty
// address tells the engine so instead of its looking and complaining.
void skipAccessibilityBusWithoutSessionBus() {
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") && !g_getenv("AT_SPI_BUS_ADDRESS")) {
        g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", FALSE);
    }
}

// A tunnel or a reply cut for a limit is told to the page that was loading
// through it.
void reportCut(const EngineLoadRefusal& refusal) {
    fnd::MainLoop::main().post([refusal] { WebView::stopPageCutByProxy(refusal); });
}

void endEngineAtExit();

// Never destroyed: its threads may still serve the engine while the
// process exits.
bool startLoadProxy(EngineState& state) {
    if (!state.proxy) {
        state.proxy = new LoopbackProxy(EngineLoadLimits{}, &reportCut);
        std::atexit(endEngineAtExit);
    }
    return state.proxy->start();
}

// Every load of the engine, plain or secure, to any host (loopback too),
// goes through the proxy.
void routeLoadsThroughProxy(EngineState& state) {
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(state.context);
    WebKitNetworkProxySettings* settings =
        webkit_network_proxy_settings_new(state.proxy->address().c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                           settings);
    webkit_network_proxy_settings_free(settings);
}

// What the proxy cannot see into (an https reply, decoded by the engine
// itself) is bounded here: a network process that grows past this is made to
// give memory back, and ended past the limit; its pages' loads then fail and
// the next load starts a new one.
void limitNetworkProcessMemory() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, kNetworkProcessMemoryLimitMegabytes);
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
    webkit_website_data_manager_set_memory_pressure_settings(settings);
    webkit_memory_pressure_settings_free(settings);
}

// The context's web processes get a bound on their memory; nothing a page
// stores outlives the process.
WebKitWebContext* makeEphemeralContextWithMemoryBound() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, WebEngine::kWebProcessMemoryLimitMegabytes);
    // Each threshold must stay below the next one up as it is set.
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
    webkit_memory_pressure_settings_set_strict_threshold(settings, kWebProcessGiveBackHardThreshold);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, kWebProcessGiveBackThreshold);
    webkit_memory_pressure_settings_set_poll_interval(settings, kWebProcessMemoryPollSeconds);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new_ephemeral();
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                    "memory-pressure-settings", settings, nullptr));
    g_object_unref(manager);
    webkit_memory_pressure_settings_free(settings);
    return context;
}

std::string startEngine(EngineState& state) {
    if (!fnd::MainLoop::main().isMainThread()) {
        return "the engine must start on the main thread";
    }
    if (auto missing = missingHelper(WebEngine::helperDirectory())) {
        return "the engine's helper process " + *missing + " is missing (package libwpewebkit-1.1-0)";
    }
    // Without it the proxy could not tell one page's requests from another's.
    if (WebProcessExtension::modulePath().empty()) {
        return "the application's extension of the web process is missing from " +
               WebProcessExtension::directory() + " (build target velmora_web_extension)";
    }
    if (!wpe_loader_init(kFdoBackendLibrary)) {
        return std::string("the backend library ") + kFdoBackendLibrary +
               " cannot be loaded (package libwpebackend-fdo-1.0-1)";
    }
    if (!MainContextPump::shared().start()) {
        return "the GLib main context belongs to another thread";
    }
    if (!wpe_fdo_initialize_shm()) {
        return "the fdo backend cannot export shared memory";
    }
    placeEngineCaches();
    keepHelpersOffHugePages();
    skipAccessibilityBusWithoutSessionBus();
    if (!startLoadProxy(state)) {
        return "the proxy that limits its loads cannot listen on loopback";
    }
    limitNetworkProcessMemory();
    state.context = makeEphemeralContextWithMemoryBound();
    if (!state.context) {
        return "the web context cannot be made";
    }
    WebProcessExtension::install(state.context, state.proxy->pages().stamp());
    state.memoryWatch =
        new WebProcessWatch(static_cast<std::size_t>(WebEngine::kWebProcessMemoryLimitMegabytes) << 20);
    routeLoadsThroughProxy(state);
    return {};
}

// The kernel keeps the first 15 bytes of a program's name.
constexpr std::size_t kProcessNameLength = 15;

bool isHelperName(std::string_view name) {
    return std::any_of(std::begin(kEngineHelperProcesses), std::end(kEngineHelperProcesses),
                       [name](std::string_view helper) {
                           return !name.empty() && name == helper.substr(0, kProcessNameLength);
                       });
}

// The engine starts its helpers as children of this process; /proc tells
// them apart from any other child by their names.
bool isHelperChild(const std::filesystem::path& process) {
    const auto status = ProcessStatus::of(process);
    return status && status->parent == ::getpid() && isHelperName(status->name);
}

std::vector<int> helperChildren() {
    std::vector<int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() &&
            std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }) &&
            isHelperChild(entry.path())) {
            children.push_back(std::stoi(name));
        }
    }
    return children;
}

void killHelperChildren() {
    const std::vector<int> children = helperChildren();
    for (int child : children) {
        ::kill(child, SIGKILL);
    }
    for (int child : children) {
        // The engine's own child watch may have reaped it already.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

// At the end of the process the engine's processes go first, and with
// them their connections to the proxy, so that no thread of the proxy's is
// still serving one while the process exits (where the leak check of a
// sanitized build may not look at every thread still alive).
void endEngineAtExit() {
    killHelperChildren();
    if (auto* proxy = engineState().proxy) {
        proxy->waitUntilConnectionsEnd(kProxyConnectionsEndSeconds);
    }
}

} // namespace

void WebEngine::endHelperProcesses() {
    // Nothing of an ephemeral context needs saving, and a stopped process
    // would not act on a gentler signal.
    forgetSharedProcess();
    killHelperChildren();
}

std::vector<int> WebEngine::helperProcesses() {
    return helperChildren();
}

bool WebEngine::start() {
    EngineState& state = engineState();
    if (state.refusedForTests) {
        return false;
    }
    if (!state.tried) {
        state.tried = true;
        state.unavailableReason = startEngine(state);
        if (!state.unavailableReason.empty()) {
            fnd::Log::error("web: the web engine cannot run here: " + state.unavailableReason);
        }
    }
    return state.context != nullptr;
}

WebKitWebContext* WebEngine::context() {
    const EngineState& state = engineState();
    return state.refusedForTests ? nullptr : state.context;
}

namespace {

void retireSharedProcess(EngineState& state);

void anchorProcessEnded(WebKitWebView* anchor, WebKitWebProcessTerminationReason, gpointer) {
    // Not from inside the anchor's own signal. The engine knows the process
    // has gone; ending it through the anchor would instead end the process
    // that a page of the dead one may have started meanwhile for its next
    // load.
    fnd::MainLoop::main().post([anchor] {
        if (EngineState& state = engineState(); state.processAnchor == anchor) {
            retireSharedProcess(state);
        }
    });
}

// Unlike forgetSharedProcess() the process is not ended: pages still shown
// in it keep it until they go.
void retireSharedProcess(EngineState& state) {
    ++state.processGeneration;
    g_weak_ref_set(&state.newestView, nullptr);
    if (WebKitWebView* anchor = std::exchange(state.processAnchor, nullptr)) {
        g_signal_handlers_disconnect_by_func(anchor, reinterpret_cast<gpointer>(&anchorProcessEnded), nullptr);
        g_object_unref(anchor);
    }
}

WebKitWebView* sharedProcessView(EngineState& state) {
    if (state.pagesInSharedProcess >= state.pagesPerSharedProcess) {
        retireSharedProcess(state);
        return nullptr;
    }
    if (state.processAnchor) {
        return state.processAnchor;
    }
    // The reference taken is given back at once: views are made and let go
    // of on the main thread only, so this one cannot go in between.
    gpointer newest = g_weak_ref_get(&state.newestView);
    if (newest) {
        g_object_unref(newest);
    }
    return static_cast<WebKitWebView*>(newest);
}

} // namespace

WebKitWebView* WebEngine::processSharingView() {
    EngineState& state = engineState();
    WebKitWebView* sharing = sharedProcessView(state);
    if (!sharing) {
        // The next view starts a process of its own.
        state.pagesInSharedProcess = 0;
    }
    return sharing;
}

void WebEngine::setLoadLimitsForTests(const std::optional<EngineLoadLimits>& limits) {
    if (start()) {
        engineState().proxy->setLimits(limits.value_or(EngineLoadLimits{}));
    }
}

EngineLoadLimits WebEngine::loadLimits() {
    const EngineState& state = engineState();
    return state.proxy ? state.proxy->limits() : EngineLoadLimits{};
}

void WebEngine::pageOpened(std::uint64_t page) {
    if (EngineState& state = engineState(); state.proxy) {
        state.proxy->pages().open(page);
    }
}

void WebEngine::pageClosed(std::uint64_t page) {
    if (EngineState& state = engineState(); state.proxy) {
        state.proxy->pages().close(page);
    }
}

void WebEngine::stopPage(std::uint64_t page) {
    if (EngineState& state = engineState(); state.proxy) {
        state.proxy->pages().stop(page);
    }
}

void WebEngine::resumePage(std::uint64_t page) {
    if (EngineState& state = engineState(); state.proxy) {
        state.proxy->pages().resume(page);
    }
}

void WebEngine::expectNavigation(std::uint64_t page, const std::string& url) {
    if (EngineState& state = engineState(); state.proxy) {
        state.proxy->pages().expectNavigation(page, url);
    }
}

void WebEngine::webProcessStarted(int pid) {
    EngineState& state = engineState();
    if (state.memoryWatch && isHelperChild(std::filesystem::path("/proc") / std::to_string(pid))) {
        state.memoryWatch->watch(pid);
    }
}

bool WebEngine::webProcessEndedForMemory(int pid) {
    const EngineState& state = engineState();
    return state.memoryWatch && state.memoryWatch->endedForMemory(pid);
}

std::string WebEngine::loadProxyAddress() {
    const EngineState& state = engineState();
    return state.context && state.proxy ? state.proxy->address() : std::string();
}

void WebEngine::setPagesPerSharedProcessForTests(unsigned pages) {
    engineState().pagesPerSharedProcess = pages ? pages : kPagesPerSharedProcess;
}

void WebEngine::viewMade(WebKitWebView* view) {
    EngineState& state = engineState();
    ++state.pagesInSharedProcess;
    g_weak_ref_set(&state.newestView, view);
    g_object_set_data(G_OBJECT(view), kProcessGenerationKey, GUINT_TO_POINTER(state.processGeneration));
}

bool WebEngine::keepAsProcessAnchor(WebKitWebView* view) {
    EngineState& state = engineState();
    // A view older than the last ending of the helpers holds a dead process.
    const bool current =
        GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kProcessGenerationKey)) == state.processGeneration;
    if (state.processAnchor || !current) {
        return false;
    }
    state.processAnchor = view;
    // A view made related to a page whose process has died would die with
    // it; the next view starts a process of its own instead.
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&anchorProcessEnded), nullptr);
    // Nothing of the page the user left may go on running in the background.
    webkit_web_view_load_uri(view, "about:blank");
    return true;
}

void WebEngine::forgetSharedProcess() {
    EngineState& state = engineState();
    if (WebKitWebView* anchor = state.processAnchor) {
        g_signal_handlers_disconnect_by_func(anchor, reinterpret_cast<gpointer>(&anchorProcessEnded), nullptr);
        // Ended through the engine, so that it knows the process is gone
        // before a new view could be handed it (a no-op once it has died).
        webkit_web_view_terminate_web_process(anchor);
    }
    retireSharedProcess(state);
}

std::string WebEngine::unavailableReason() {
    const EngineState& state = engineState();
    if (state.refusedForTests) {
        return "the engine is switched off for this test";
    }
    return state.unavailableReason;
}

std::string WebEngine::helperDirectory() {
    return VELMORA_WPE_HELPER_DIR;
}

void WebEngine::setRefusedForTests(bool refused) {
    engineState().refusedForTests = refused;
}

bool WebEngine::isRefusedForTests() {
    return engineState().refusedForTests;
}

} // namespace web
