#pragma once

#include <string>

#include "platform/web/NavigationType.h"

namespace web {

class WebView;
struct WebError;

// A navigation the web view is about to follow.
struct NavigationRequest {
    // The address as the page or code gave it, e.g. "velmora://closeWebView".
    std::string url;
    NavigationType navigationType = NavigationType::Other;
    // False for a navigation inside a frame of the page.
    bool mainFrame = true;
    // The address of the page the navigation comes from, as the view had it
    // when the navigation began: the page on screen for a click, a script or
    // a redirect of the page being loaded, the address itself for a
    // loadRequest(); empty when the engine cannot tell.
    std::string sourceUrl{};
};

// What a web view asks and tells about its loads, on the main thread. Every
// callback is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // Before any navigation, of the page or of one of its frames, whether it
    // was started by code, a click or the page itself: no stops it before
    // anything is fetched (and before didStartLoad).
    virtual bool webViewShouldStartLoadWithRequest(WebView&,
                                                   [[maybe_unused]] const NavigationRequest& request) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    // The page and what it needs are loaded; its scripts may still be busy.
    virtual void webViewDidFinishLoad(WebView&) {}
    // Instead of didFinishLoad, once per failed load.
    virtual void webViewDidFailLoadWithError(WebView&, [[maybe_unused]] const WebError& error) {}
};

} // namespace web
