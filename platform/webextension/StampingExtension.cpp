// The application's extension of the engine's web process: every plain
// http request of a page carries the page's stamp, whatever the page's
// script set in its place, and each page's view learns which process runs
// it. Built as a module of its own, without the sanitizers: the engine's
// web process loads it.
#include <unistd.h>
#include <wpe/webkit-web-extension.h>

#include "platform/web/PageStamp.h"
#include "platform/web/WebProcessExtension.h"

namespace {

bool isPlainHttp(const char* uri) {
    return uri && g_ascii_strncasecmp(uri, "http:", 5) == 0;
}

gboolean stampRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer data) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) {
        return FALSE;
    }
    soup_message_headers_remove(headers, web::PageStamp::kField);
    if (isPlainHttp(webkit_uri_request_get_uri(request))) {
        const auto* stamp = static_cast<const web::PageStamp*>(data);
        soup_message_headers_replace(headers, web::PageStamp::kField,
                                     stamp->of(webkit_web_page_get_id(page)).c_str());
    }
    // The request goes on.
    return FALSE;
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
}
