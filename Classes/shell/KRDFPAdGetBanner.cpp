/*
 * Builds the HTML pages that show a banner or tower ad. Each public page method passes its own
 * table of rows to adPage, which picks the row for the device, joins the slot name from the row's
 * prefix and the activity word, and writes both into the tag script's calls. The service address
 * and publisher id come from the application's configuration each time a page is built.
 */
#include "Classes/shell/KRDFPAdGetBanner.h"

#include "Classes/shell/KRUtility.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/HtmlEscape.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kAdViewportNormal = "width=320; initial-scale=1.0; maximum-scale=2.0; user-scalable=1;";
// At half scale a slot of 640 by 90 covers 320 by 45 points, the same area as the normal row, with
// twice the pixels.
constexpr const char* kAdViewportHigh = "width=320; initial-scale=0.5; maximum-scale=1.0; user-scalable=1;";
constexpr const char* kAdBlackBody = "background: none repeat scroll 0% 0% #000000;";

// One device kind's page: the viewport and body style go into the markup as they stand, and the
// size is passed to the slot call.
struct AdPageRow {
    const char* viewport;
    const char* bodyStyle;
    const char* slotPrefix;
    int width;
    int height;
};

// Normal scale, high resolution, tablet.
struct AdPageRows {
    AdPageRow normal;
    AdPageRow high;
    AdPageRow tablet;
};

const AdPageRows kAdBannerRows = {
    {kAdViewportNormal, kAdBlackBody, "iPhone_Banner_", 320, 45},
    {kAdViewportHigh, kAdBlackBody, "iPhone_Banner_HR_", 640, 90},
    {kAdViewportNormal, kAdBlackBody, "iPhone_Banner_HR_", 640, 90},
};
const AdPageRows kAdTowerRightRows = {
    {kAdViewportNormal, "height:85px; width: 85px; background: none repeat scroll 0% 0% #000000;",
     "iPhone_Tower_", 85, 320},
    {kAdViewportHigh, "height:170px; width: 170px; background: none repeat scroll 0% 0% #000000;", "Tower_",
     170, 640},
    {kAdViewportNormal, "height:160px; width: 160px; background: none repeat scroll 0% 0% #000000;", "Tower_",
     160, 600},
};
const AdPageRows kAdTowerLeftRows = {
    {kAdViewportNormal, "height:320px; width: 320; background: none repeat scroll 0% 0% #000000;",
     "iPhone_Tower_", 85, 320},
    {kAdViewportHigh, "height:640px; width: 640; background: none repeat scroll 0% 0% #000000;", "Tower_",
     170, 640},
    {kAdViewportNormal, "height:640px; width: 640; background: none repeat scroll 0% 0% #000000;", "Tower_",
     170, 640},
};

// The tablet test comes last and overrides the scale test, so a tablet with scale 2 gets the
// tablet row, not the high one.
const AdPageRow& adPageRowFor(const AdPageRows& rows) {
    const AdPageRow* row = &rows.normal;
    if (fnd::Device::scale() > 1) {
        row = &rows.high;
    }
    if (fnd::Device::isTablet()) {
        row = &rows.tablet;
    }
    return *row;
}

// Drops all trailing slashes, because adPage appends a path that begins with one: an address
// ending in "pages/ads/" ends in "pages/ads" here.
std::string adServiceRoot() {
    std::string address = KRDFPAdGetBanner::serviceAddress();
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    return address;
}

std::string adPage(const AdPageRows& rows) {
    const AdPageRow& row = adPageRowFor(rows);
    const std::string publisher = fnd::HtmlEscape::escape(KRDFPAdGetBanner::publisherId());
    // Asked for once and kept, since the word can be random: a second call might name another slot
    // than the one logged.
    const std::string activity = KRUtility::getAdPrimaryActivityString();
    // The prefix and the word make the slot name, for example "iPhone_Banner_" and "Kite" give
    // "iPhone_Banner_Kite".
    const std::string slot = fnd::HtmlEscape::escape(row.slotPrefix + activity);
    // The head stops inside the open quotes of the slot call's second argument; the slot name
    // follows, and the tail closes the quotes and adds the size. The arguments fill the markers in
    // order, so publisher stands twice: once for the service call, once for the slot call.
    const std::string head = fnd::format(
        "<html><head><meta name=\"viewport\" content=\"%@\"/>"
        "<script type=\"text/javascript\" src=\"%@/gampad/google_service.js\"></script>"
        "<script "
        "type=\"text/javascript\">GS_googleAddAdSenseService(\"%@\");GS_googleEnableAllServices();</script>"
        "<script type=\"text/javascript\">GA_googleUseIframeRendering();</script>"
        "</head><body marginwidth=\"0\" marginheight=\"0\" topmargin=\"0\" leftmargin=\"0\" style=\"%@\">"
        "<script type=\"text/javascript\">GA_googleFillSlotWithSize(\"%@\", \"",
        row.viewport, fnd::HtmlEscape::escape(adServiceRoot()), publisher, row.bodyStyle, publisher);
    const std::string tail = fnd::format("\", %d, %d);</script></body></html>", static_cast<int>(row.width),
                                         static_cast<int>(row.height));
    const std::string page = fnd::format("%@%@%@", head, slot, tail);
    fnd::Log::debug(fnd::format("%@", fnd::HtmlEscape::escape(activity)));
    fnd::Log::debug(fnd::format("%@", slot));
    fnd::Log::debug(fnd::format("%@", page));
    return page;
}

} // namespace

std::string KRDFPAdGetBanner::getHTMLAdStringBanner() {
    return adPage(kAdBannerRows);
}

std::string KRDFPAdGetBanner::getHTMLAdStringTowerRight() {
    return adPage(kAdTowerRightRows);
}

std::string KRDFPAdGetBanner::getHTMLAdStringTowerLeft() {
    return adPage(kAdTowerLeftRows);
}

std::string KRDFPAdGetBanner::adWidth() {
    return fnd::Device::scale() > 1 ? "640" : "320";
}

std::string KRDFPAdGetBanner::adHeight() {
    return fnd::Device::scale() > 1 ? "90" : "45";
}

std::string KRDFPAdGetBanner::serviceAddress() {
    const std::string configured = fnd::AppConfig::text("ad_service_address");
    // An empty setting counts as not set.
    if (!configured.empty()) {
        return configured;
    }
    std::string base = fnd::AppConfig::serverBaseAddress();
    // Adds the slash only where it is lacking, so bases with and without one give the same
    // address; an empty base leaves the bare relative path.
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    return base + "pages/ads/";
}

std::string KRDFPAdGetBanner::publisherId() {
    return fnd::AppConfig::text("ad_publisher_id");
}
