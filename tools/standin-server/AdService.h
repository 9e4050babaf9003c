#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class DataSet;

// The "ad" service: banner advertisements and their images.
//
// Data file "ads.json": "banners", each with "name", "size" (the "what" item
// it answers, "_320x45"), an optional "sponsor" ("_pasquil"), "href" and the
// "colors" and "accent" its image is drawn in. Each banner's image is drawn
// once at start-up and served as a PNG at "images/ads/<name>.png".
class AdService : public Service {
public:
    struct Banner {
        std::string name;
        std::string size;
        std::string sponsor;
        std::string href;
        int width = 320;
        int height = 45;
        std::string png;
    };

    explicit AdService(const DataSet& data);
    ~AdService() override;

    void registerRoutes(Server& server) override;

    const std::vector<Banner>& banners() const { return banners_; }
    // The banner for a "what" value: its first item is the size, a second one
    // the sponsor. A sponsor without a banner of its own gets the size's house
    // banner (the one without a sponsor); an unknown size gets none.
    const Banner* bannerFor(const std::string& what) const;

    // what: {"banner": {"image_url", "href"}}, or status 6 without a banner.
    Reply getBannerAd(const Request& request);

    static std::string imagePath(const std::string& bannerName);

private:
    std::vector<Banner> banners_;
    // The server that owns this service, for its address when a request
    // names no host.
    Server* server_ = nullptr;
};

} // namespace standin
