#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/LoopbackProxy.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace web {

// The WPE engine as the process runs it: the fdo backend exporting pages as
// shared memory, the GLib context driven from the main loop, and one
// ephemeral web context (nothing a page stores outlives the process) whose
// few files go under the application's Caches folder.
//
// The engine starts at the first use, on the main thread. Where it cannot run
// (helper processes or the backend library missing, the GLib context owned
// elsewhere) it says why once on the console and stays off; web views then
// report every load as failed.
class WebEngine {
public:
    // Starts the engine if need be. False when it cannot run here.
    static bool start();
    // Null while the engine is off.
    static WebKitWebContext* context();
    // Why the engine is off; empty while it runs.
    static std::string unavailableReason();

    // Pages share one web process, as an embedded browser does on a phone:
    // starting a process costs about half a second of processor time, and
    // each screen's advertising banner is a page of its own, made after the
    // last screen's has gone. A view made related to the one this returns
    // joins its process; null before the first view, and once the shared
    // process has shown its share of pages (it ends when its last page
    // goes).
    static WebKitWebView* processSharingView();
    // Each new view: the next views share its process while it lives.
    static void viewMade(WebKitWebView* view);
    // A view its page lets go of. The first one stays, blank, so that the
    // shared process outlives the screens; the engine then owns the
    // caller's reference. False when the caller is to let go of the view
    // (another one stays already, or the view's process has been forgotten).
    static bool keepAsProcessAnchor(WebKitWebView* view);
    // The next view starts a process of its own: the shared one has ended
    // or is about to.
    static void forgetSharedProcess();

    // The helper processes' memory is bounded: a network process that grows
    // past it is ended, and so is a web process, whose pages then stop and
    // say so (see WebView::limitStop()). The engine measures a web process
    // from within, and a watch of the application's (WebProcessWatch) from
    // outside, where a script that never yields cannot hold it up.
    static constexpr unsigned kWebProcessMemoryLimitMegabytes = 300;
    // A page's web process has started: `pid`, a helper of this process,
    // is watched from now on.
    static void webProcessStarted(int pid);
    // Whether the watch ended the web process `pid` for its memory.
    static bool webProcessEndedForMemory(int pid);

    // Ends the engine's helper processes (the web and network processes
    // this process started), stopped ones included, and waits for them, so
    // that none outlives the application. Pages shown meanwhile see their
    // process end as in a crash.
    static void endHelperProcesses();
    // The process ids of those helpers now running (or stopped).
    static std::vector<int> helperProcesses();

    // The folder of the engine's helper processes that the build found.
    static std::string helperDirectory();

    // Tests: web views made while this is set behave as where the engine
    // cannot start (a running engine keeps running for the others).
    static void setRefusedForTests(bool refused);
    static bool isRefusedForTests();
    // Tests: how many pages a shared process shows before the next page
    // starts a new one; 0 restores the usual number.
    static void setPagesPerSharedProcessForTests(unsigned pages);
    // Tests: the limits of the engine's loads from now on (see
    // LoopbackProxy); none restores the usual ones. Starts the engine.
    static void setLoadLimitsForTests(const std::optional<EngineLoadLimits>& limits);
    // The proxy the engine's loads go through; empty while the engine is off.
    static std::string loadProxyAddress();
    // The limits of the engine's loads now.
    static EngineLoadLimits loadLimits();
    // The pages of the engine's proxy (see ProxyPages): a web view's page
    // is opened when the engine makes it and closed when it goes; it stops
    // when it breaks a limit, and goes on when its view is given its next
    // page.
    static void pageOpened(std::uint64_t page);
    static void pageClosed(std::uint64_t page);
    static void stopPage(std::uint64_t page);
    static void resumePage(std::uint64_t page);
    // A frame of `page` is let go to `url`: see ProxyPages::expectNavigation().
    static void expectNavigation(std::uint64_t page, const std::string& url);
};

} // namespace web
