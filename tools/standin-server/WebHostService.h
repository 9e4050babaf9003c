#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/standin-server/Service.h"

namespace standin {

class DataSet;

// The product's web and image hosts beside the REST server, as far as the
// forecast pages need them:
// - the data set's folder "web", served from the root, which holds the
//   daily-briefing script "App_Common/JS/jweather/TLDailyBriefing.js";
// - local copies of jQuery and jQuery Mobile from the Debian packages
//   libjs-jquery and libjs-jquery-mobile (folders "jquery" and
//   "jquery-mobile" of `javascriptRoot`), under "javascript/jquery/" and
//   "javascript/jquery-mobile/", so that no page reaches an outside host;
// - the sample forecast picture "images/forecastsample.jpg", drawn here.
//
// Only files present when the service starts get a route, so no request can
// reach outside these folders. A missing package folder is reported on the
// console; the pages then render without it.
class WebHostService : public Service {
public:
    static constexpr const char* kDailyBriefingScriptPath = "App_Common/JS/jweather/TLDailyBriefing.js";
    static constexpr const char* kJQueryPath = "javascript/jquery/jquery.min.js";
    static constexpr const char* kJQueryMobileScriptPath = "javascript/jquery-mobile/jquery.mobile.min.js";
    static constexpr const char* kJQueryMobileStylePath = "javascript/jquery-mobile/jquery.mobile.min.css";
    static constexpr const char* kSampleForecastImagePath = "images/forecastsample.jpg";
    static constexpr int kSampleForecastWidth = 600;
    static constexpr int kSampleForecastHeight = 400;

    explicit WebHostService(const DataSet& data,
                            std::filesystem::path javascriptRoot = "/usr/share/javascript");

    void registerRoutes(Server& server) override;

    // The route paths of files, sorted.
    std::vector<std::string> paths() const;

    // The sample picture: a briefing card drawn on a canvas, as JPEG bytes;
    // empty when encoding fails.
    static std::string sampleForecastJpeg();
    // RGB rows, top to bottom, as baseline JPEG of `quality` (1 to 100);
    // empty when the sizes do not match.
    static std::string encodeJpeg(int width, int height, const std::vector<unsigned char>& rgb,
                                  int quality = 85);

private:
    struct Mount {
        std::filesystem::path file;
        std::string path;
    };
    void mountFolder(const std::filesystem::path& folder, std::string_view prefix);

    std::vector<Mount> mounts_;
};

} // namespace standin
