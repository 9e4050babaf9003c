/*
 * Shows a label beside a web page that embeds a player. initWithURL makes the row, fills the page
 * template with the address and the web view's own size, and starts the load. Until
 * webViewDidFinishLoad arrives the web view is hidden and the spinner turns in its place.
 */
#include "Classes/controls/KRYouTubeTableCell.h"

#include "Classes/controls/KRRowStyle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/HtmlEscape.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/web/WebView.h"

namespace {

constexpr double kRowInset = 7;
constexpr double kPageWidth = 125;
constexpr double kPhonePageX = 145;
constexpr double kTabletPageX = 540;

// The placeholders take the address, the width and the height, in the order embeddingPage passes
// them; the sizes are printed without decimals.
constexpr const char* kEmbeddingPage =
    "<html><head><style>body { background-color: transparent; color: white; margin: 0; }</style></head>"
    "<body><embed id=\"yt\" src=\"%@\" type=\"application/x-shockwave-flash\" width=\"%0.0f\" "
    "height=\"%0.0f\"></embed></body></html>";

} // namespace

KRYouTubeTableCell::KRYouTubeTableCell(fnd::Passkey key, std::string reuseIdentifier)
    : SXBaseTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(), KRRowStyle::labelGrey(),
                      std::move(reuseIdentifier)) {
    setBackgroundColor(KRRowStyle::rowBlack());
    setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    setHeight(kRowHeight);
    const double innerHeight = kRowHeight - 2 * kRowInset;

    label()->setFrame({10, kRowInset, 130, innerHeight});
    label()->setFont(gfx::Font::boldSystemFont(13));
    label()->setTextAlignment(gfx::TextAlignment::Center);
    label()->setBackgroundColor(gfx::Color::clearColor());
    label()->setNumberOfLines(0);

    activityIndicator_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    // On a phone the spinner is centred across the page: 197.5 + 10 equals 145 + 125 / 2. Its
    // centre lies 3 points below the row's middle, as innerHeight / 2 is 7 less than half the row.
    activityIndicator_->setFrame({197.5, innerHeight / 2, 20, 20});
    activityIndicator_->setHidesWhenStopped(true);
    contentView()->addSubview(activityIndicator_);
    activityIndicator_->startAnimating();

    const double pageX = fnd::Device::isTablet() ? kTabletPageX : kPhonePageX;
    webview_ = fnd::make<web::WebView>(gfx::Rect(pageX, kRowInset, kPageWidth, innerHeight));
    // The page is transparent: the row shows through it.
    webview_->setBackgroundColor(gfx::Color::clearColor());
    webview_->setOpaque(false);
    webview_->setHidden(true);
    contentView()->addSubview(webview_);
}

KRYouTubeTableCell::~KRYouTubeTableCell() {
    // The web view may outlive the row if something else holds it, so it must not go on calling
    // this delegate.
    webview_->setDelegate({});
}

std::shared_ptr<KRYouTubeTableCell> KRYouTubeTableCell::initWithURL(const std::string& url,
                                                                    std::string reuseIdentifier) {
    auto row = fnd::make<KRYouTubeTableCell>(std::move(reuseIdentifier));
    const gfx::Size page = row->webview_->frame().size;
    // The load starts here and not in the constructor because loadHTML uses shared_from_this,
    // which needs a shared owner to exist already.
    row->loadHTML(embeddingPage(url, page.width, page.height));
    return row;
}

std::string KRYouTubeTableCell::className() const {
    return "KRYouTubeTableCell";
}

std::string KRYouTubeTableCell::embeddingPage(const std::string& url, double width, double height) {
    // The address lands inside a quoted attribute, where a bare quote would end it early, hence
    // the escaping.
    return fnd::format(kEmbeddingPage, fnd::HtmlEscape::escape(url), width, height);
}

void KRYouTubeTableCell::loadHTML(const std::string& html) {
    // Set before the load starts, so that its end is not missed.
    webview_->setDelegate(std::dynamic_pointer_cast<KRYouTubeTableCell>(shared_from_this()));
    webview_->loadHTMLString(html, "");
}

void KRYouTubeTableCell::webViewDidFinishLoad(web::WebView&) {
    // Nothing hides the page again, so a second loadHTML runs with the page in view and the
    // spinner still.
    webview_->setHidden(false);
    activityIndicator_->stopAnimating();
}
