#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXBaseTableCell.h"
#include "platform/web/WebViewDelegate.h"

namespace ui {
class ActivityIndicatorView;
}
namespace web {
class WebView;
}

// A video row in the application's style: the title at the left and, at the
// right, a small web page that embeds the video's address. A spinner stands
// in for the page until it has loaded. Part of the toolkit; no screen of the
// application makes one. Main thread only.
class KRYouTubeTableCell : public SXBaseTableCell, public web::WebViewDelegate {
public:
    KRYouTubeTableCell(fnd::Passkey, std::string reuseIdentifier);
    ~KRYouTubeTableCell() override;

    // A row 100 points high whose page embeds `url`; the page starts loading
    // at once.
    static std::shared_ptr<KRYouTubeTableCell> initWithURL(const std::string& url,
                                                           std::string reuseIdentifier = {});

    std::string className() const override;

    // Makes the row the web view's delegate and loads `html` into it, without
    // a base address.
    void loadHTML(const std::string& html);
    // Shows the page and stops the spinner.
    void webViewDidFinishLoad(web::WebView& webView) override;

    const std::shared_ptr<web::WebView>& webview() const { return webview_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

    // The page of the row: transparent, white text, no margin, and one embed
    // element "yt" of `url` the size of the web view. The address is escaped
    // for its attribute, so no address can add markup to the page.
    static std::string embeddingPage(const std::string& url, double width, double height);

    static constexpr double kRowHeight = 100;

private:
    std::shared_ptr<web::WebView> webview_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
};
