#include "platform/web/WebEngine.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/web/MainContextPump.h"

namespace web {

namespace {

// The fdo backend's library as the runtime package installs it (the
// unversioned name exists only with the development package).
constexpr const char* kFdoBackendLibrary = "libWPEBackend-fdo-1.0.so.1";
constexpr const char* kEngineHelperProcesses[] = {"WPEWebProcess", "WPENetworkProcess"};

struct EngineState {
    bool tried = false;
    WebKitWebContext* context = nullptr;
    std::string unavailableReason;
    bool refusedForTests = false;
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
// home. A folder the user chose stays.
void placeEngineCaches() {
    const std::filesystem::path folder = fnd::AppDirectories::caches() / "WebKit";
    fnd::PrivateFiles::createFolders(folder / "shaders");
    g_setenv("MESA_SHADER_CACHE_DIR", (folder / "shaders").c_str(), FALSE);
}

// Without a session bus there is no accessibility bus either; an empty
// address tells the engine so instead of its looking and complaining.
void skipAccessibilityBusWithoutSessionBus() {
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") && !g_getenv("AT_SPI_BUS_ADDRESS")) {
        g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", FALSE);
    }
}

std::string startEngine(EngineState& state) {
    if (!fnd::MainLoop::main().isMainThread()) {
        return "the engine must start on the main thread";
    }
    if (auto missing = missingHelper(WebEngine::helperDirectory())) {
        return "the engine's helper process " + *missing + " is missing (package libwpewebkit-1.1-0)";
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
    skipAccessibilityBusWithoutSessionBus();
    state.context = webkit_web_context_new_ephemeral();
    if (!state.context) {
        return "the web context cannot be made";
    }
    return {};
}

} // namespace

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
