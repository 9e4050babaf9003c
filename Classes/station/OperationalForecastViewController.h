#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ReplyScope.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebViewDelegate.h"

class KRAPIGetOperationalForecast;
namespace ui {
class BarButtonItem;
}
namespace web {
class WebView;
}

// One meteorologists' forecast, drawn in a web view by the daily-briefing
// script from the forecast reply itself (see OperationalForecastDocument).
// Each appearance asks for the forecast again; a forecast out of season is
// announced instead of shown. The star saves the forecast into the profile
// last viewed, else the active one, as a container of type "Operational
// Forecast", unless that profile holds it already; filled, the star shows
// that it does. "Feedback" opens the feedback form. Opened with setForecastID
// and setForecastName by the forecast list, the side menu and the
// favourites list, always pushed.
// Main thread only.
class OperationalForecastViewController : public ui::ViewController,
                                          public web::WebViewDelegate,
                                          public ui::AlertViewDelegate {
public:
    static constexpr int kOutOfSeasonAlertTag = 2;
    static constexpr const char* kContainerType = "Operational Forecast";

    explicit OperationalForecastViewController(fnd::Passkey);
    ~OperationalForecastViewController() override;
    static std::shared_ptr<OperationalForecastViewController> init();
    // The interface file and bundle are only passed on.
    static std::shared_ptr<OperationalForecastViewController> initWithNibName(std::string nibName);
    std::string className() const override;

    // The id as the opener has it (a number's text); sent as its integer
    // value, 0 for a text that is no number.
    const std::string& forecastID() const { return forecastID_; }
    void setForecastID(std::string id) { forecastID_ = std::move(id); }
    const std::string& forecastName() const { return forecastName_; }
    void setForecastName(std::string name) { forecastName_ = std::move(name); }
    // The published issue of the latest reply; none before one.
    const std::optional<std::int64_t>& publishedForecastID() const { return publishedForecastID_; }
    void setPublishedForecastID(std::optional<std::int64_t> id) { publishedForecastID_ = id; }
    const std::shared_ptr<web::WebView>& webView() const { return webView_; }
    const std::shared_ptr<KRAPIGetOperationalForecast>& operation() const { return operation_; }

    // The star: saves the forecast where a saved map would go
    // (AppDelegate::profileForNewSavedItem).
    void saveBriefing();
    // "Feedback": presents the feedback form.
    void review();

    void getOperationalForecastSucceeded(KRAPIGetOperationalForecast& request);
    void getOperationalForecastFailed(KRAPIGetOperationalForecast& request);

    // In season: the first or the second season status is "active".
    static bool isInSeason(const std::optional<std::vector<std::string>>& statuses);
    // The integer value of an id text: leading blanks, a sign and digits;
    // 0 for a text that does not start with a number.
    static std::int64_t integerValueOf(const std::string& text);
    // The web view's frame for the page's view: the banner's room kept
    // unless "hasAds" is set to something other than "true".
    void layoutWebView();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    void webViewDidFinishLoad(web::WebView& webView) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) override;

private:
    std::shared_ptr<OperationalForecastViewController> self();
    void showForecast(KRAPIGetOperationalForecast& request);
    void showOutOfSeason();
    void lookUpSaved();
    void showSaved(bool saved);
    void finishSave(bool saved, bool added, const std::string& forecastName);

    std::string forecastID_;
    std::string forecastName_;
    std::optional<std::int64_t> publishedForecastID_;
    std::shared_ptr<web::WebView> webView_;
    std::shared_ptr<KRAPIGetOperationalForecast> operation_;
    std::shared_ptr<ui::BarButtonItem> star_;
    bool savedInProfile_ = false;
    // The look-up of the saved items made at an appearance; a save drops
    // its answer, which may predate the save.
    fnd::ReplyScope savedLookup_;
};
