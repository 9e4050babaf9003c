#pragma once

#include <string>

#include "platform/web/PageStamp.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace web {

// The application's extension of the engine's web process (the module built
// from platform/webextension): it stamps each page's plain http requests
// (see PageStamp), lets no page register a service worker, takes the means
// to start a shared worker (whose loads would be no page's) from every frame
// that runs scripts (the proxy refuses what one started through a frame
// that may not run scripts loads), and tells each page's view which
// process runs it, so that the proxy can tell pages apart and a process
// ended from outside can be told from a crash.
class WebProcessExtension {
public:
    // The user message a page's view gets when its page starts in a web
    // process: an int32, the process's id.
    static constexpr const char* kProcessMessage = "velmora.web-process";

    // The folder holding the module (and nothing else: the engine loads
    // every module in it).
    static std::string directory();
    // The module's path; empty when it is not there.
    static std::string modulePath();
    // Every web process of `context` loads the extension, with the secret of
    // `stamp`.
    static void install(WebKitWebContext* context, const PageStamp& stamp);
};

} // namespace web
