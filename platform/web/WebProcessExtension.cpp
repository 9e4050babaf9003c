/*
 * Locates the web process extension's module on disk and sets up a web context to load it, passing
 * the page stamp's secret along as start-up data.
 */
#include "platform/web/WebProcessExtension.h"

#include <unistd.h>
#include <wpe/webkit.h>

#include <filesystem>

namespace web {

namespace {

constexpr const char* kModuleName = "libvelmora_web_extension.so";

} // namespace

std::string WebProcessExtension::directory() {
    return VELMORA_WEB_EXTENSION_DIR;
}

std::string WebProcessExtension::modulePath() {
    const std::filesystem::path module = std::filesystem::path(directory()) / kModuleName;
    // A module that exists but cannot be read also gives an empty path.
    return ::access(module.c_str(), R_OK) == 0 ? module.string() : std::string();
}

// Call this before the context loads anything: web processes take both settings when they start.
void WebProcessExtension::install(WebKitWebContext* context, const PageStamp& stamp) {
    webkit_web_context_set_web_extensions_directory(context, directory().c_str());
    // The new variant is floating and the context takes it over, so nothing is released here.
    webkit_web_context_set_web_extensions_initialization_user_data(context,
                                                                   g_variant_new_string(stamp.secret().c_str()));
}

} // namespace web
