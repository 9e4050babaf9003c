// The application's extension of the engine's web process: every plain
// http request of a page carries the page's stamp, whatever the page's
// script set in its place, pages are kept from workers whose loads would be
// no page's (see below), and each page's view learns which process runs it. Built as a
// module of its own, without the sanitizers: the engine's web process loads
// it.
#include <unistd.h>
#include <wpe/webkit-web-extension.h>

#include "platform/web/PageStamp.h"
#include "platform/web/WebProcessExtension.h"

namespace {

bool isPlainHttp(const char* uri) {
    return uri && g_ascii_strncasecmp(uri, "http:", 5) == 0;
}

// The engine asks for a service worker's script with this field. A service
// worker sees every request of the pages it controls after the stamp is on,
// and what it loads itself is no page's: it could hand a page's stamp to
// another page's script, or load without any page's limit. No page of the
// application needs one, so none is let register (https pages included,
// whose requests the proxy cannot read).
constexpr const char* kServiceWorkerField = "Service-Worker";

// True stops the request; one that goes on carries its page's stamp.
gboolean stampRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer data) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) {
        return FALSE;
    }
    if (soup_message_headers_get_one(headers, kServiceWorkerField)) {
        // Stopped here: the engine fails the registration.
        return TRUE;
    }
    soup_message_headers_remove(headers, web::PageStamp::kField);
    if (isPlainHttp(webkit_uri_request_get_uri(request))) {
        const auto* stamp = static_cast<const web::PageStamp*>(data);
        soup_message_headers_replace(headers, web::PageStamp::kField,
                                     stamp->of(webkit_web_page_get_id(page)).c_str());
    }
    return FALSE;
}

// A shared worker's loads are no page's either, and it outlives the page
// that started it while another page of its origin is open; its script
// cannot even be told from a page's own in a request. Each frame's window
// loses the means to start one before any of the page's scripts runs. A
// frame that may not run scripts is never cleared so, and its parent can
// still reach its window's: the proxy refuses what such a worker loads,
// which carries no page's stamp.
void withdrawSharedWorkers(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    g_object_unref(jsc_context_evaluate(context, "delete window.SharedWorker", -1));
    g_object_unref(context);
}

void pageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer data) {
    g_signal_connect(page, "send-request", G_CALLBACK(&stampRequest), data);
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(web::WebProcessExtension::kProcessMessage,
                                g_variant_new_int32(static_cast<gint32>(::getpid()))),
        nullptr, nullptr, nullptr);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
    const char* secret = data && g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE_STRING)
                             ? g_variant_get_string(const_cast<GVariant*>(data), nullptr)
                             : nullptr;
    if (!secret || !*secret) {
        g_warning("velmora: the web process extension was given no secret; requests go unstamped");
        return;
    }
    // Lives as long as the process.
    auto* stamp = new web::PageStamp(secret);
    g_signal_connect(extension, "page-created", G_CALLBACK(&pageCreated), stamp);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(&withdrawSharedWorkers), nullptr);
}
