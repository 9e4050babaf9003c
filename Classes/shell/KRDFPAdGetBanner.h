#pragma once

#include <string>

// Builds the advertising banner's page: a small HTML document that loads the
// advertising service's tag script and fills one ad slot, named after the
// device kind and the user's primary activity, at the banner's size.
class KRDFPAdGetBanner {
public:
    std::string getHTMLAdStringBanner();
    std::string getHTMLAdStringTowerRight();
    std::string getHTMLAdStringTowerLeft();
    // "640" on screens with a scale above 1, else "320".
    std::string adWidth();
    // "90" or "45", likewise.
    std::string adHeight();

    // The advertising service's address: the setting "ad_service_address",
    // else the server's "pages/ads/". The banner's page uses it as its base.
    static std::string serviceAddress();
    // The setting "ad_publisher_id".
    static std::string publisherId();
};
