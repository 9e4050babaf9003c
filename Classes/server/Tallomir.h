#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/UrlEscape.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpError.h"

namespace gfx {
class Image;
}
class Alert;
class AlertDevices;
class AlertRecords;
class Alerts;
class Bulletins;
class Container;
class ForecastMap;
class Forecasts;
class Gauge;
class Graph;
class ModelDataSet;
class ModelSet;
class OperationalForecast;
class Profiles;
class Session;
class SpotSet;
class Status;

// The blocking client of the maker's REST server, for code that already runs
// on a worker thread (and the few main-thread places that wait for a saved
// map). Each operation builds one address, sends one GET, waits for the whole
// reply (at most kTimeoutSeconds, no retry) and returns a new record that the
// caller owns; the client keeps only the last session record.
//
// Every value goes into the address escaped on its own, so callers hand over
// plain text. A failure comes back as a status rather than as a missing
// record: no reply gives kNoReply, a reply that is not a JSON dictionary,
// that carries no status or whose status code is no number gives kBadReply,
// and callers act on success only for status 0. What counts as an answer is
// KRReplyStatus's rule, the queued requests' too. Only the saved-map read
// (getContainer) and the pictures return none, when there is no container or
// no picture to give.
//
// One thread at a time; the client has no lock.
class Tallomir {
public:
    static constexpr double kTimeoutSeconds = 20.0;
    static constexpr std::int64_t kNoReply = -1;
    static constexpr std::int64_t kBadReply = -2;

    using Parameter = std::pair<std::string, std::string>;
    using Parameters = fnd::UrlEscape::Pairs;

    // What a transport brings back: the body, the transfer error (a reply
    // that arrived has none) and the HTTP status.
    struct Reply {
        std::string data;
        std::optional<net::HttpError> error;
        int httpStatus = 0;
    };

    static std::shared_ptr<Tallomir> initWithKey(std::string apiKey);
    explicit Tallomir(std::string apiKey);

    const std::string& apiKey() const { return apiKey_; }
    void setApiKey(std::string apiKey) { apiKey_ = std::move(apiKey); }
    // Empty texts and zero numbers send the defaults: spot types "1", sort
    // "windspeed", radius "100", 100 records per page, page "1", and the
    // units "mph", "f" and "mi".
    const std::string& spotTypes() const { return spotTypes_; }
    void setSpotTypes(std::string spotTypes) { spotTypes_ = std::move(spotTypes); }
    const std::string& sortType() const { return sortType_; }
    void setSortType(std::string sortType) { sortType_ = std::move(sortType); }
    const std::string& windUnit() const { return windUnit_; }
    void setWindUnit(std::string windUnit) { windUnit_ = std::move(windUnit); }
    const std::string& tempUnit() const { return tempUnit_; }
    void setTempUnit(std::string tempUnit) { tempUnit_ = std::move(tempUnit); }
    const std::string& distUnit() const { return distUnit_; }
    void setDistUnit(std::string distUnit) { distUnit_ = std::move(distUnit); }
    double searchDist() const { return searchDist_; }
    void setSearchDist(double searchDist) { searchDist_ = searchDist; }
    double recordsPerPage() const { return recordsPerPage_; }
    void setRecordsPerPage(double recordsPerPage) { recordsPerPage_ = recordsPerPage; }
    double pageNumber() const { return pageNumber_; }
    void setPageNumber(double pageNumber) { pageNumber_ = pageNumber; }
    // The session record of the last session operation; none before one.
    const std::shared_ptr<Session>& session() const { return session_; }

    // The status a call set on its record says the reply answered (success
    // or "no data"), rather than failed.
    static bool isAnswer(const std::shared_ptr<Status>& status);

    // One query pair; a number is written in its plain text form.
    static Parameter dictionaryWithParameter(std::string key, const fnd::Value& value);
    Parameter spotTypeDictionary() const;
    Parameter searchRadiusDictionary() const;
    Parameter sortDictionary() const;
    Parameter spotRecordsPerPageDictionary() const;
    Parameter pageNumDictionary() const;
    Parameter unitWindDictionary() const;
    Parameter unitTempDictionary() const;
    Parameter unitDistanceDictionary() const;
    // The spot group: spot_types, search_dist, sort, num_per_page, page.
    Parameters spotServiceSpecificArray() const;
    // The unit group: units_wind, units_distance, units_temp.
    Parameters extrasArray() const;

    // "<server>/krengine/rest/<service><method>?tl_token=<stored token>" with
    // the parameters in order, each key and value escaped once, then
    // "format" ("raw" when the parameters ask for an image format, else
    // "json") and "v". The token is read from the settings suite each time.
    std::string urlForService(std::string_view service, std::string_view method,
                              const Parameters& parameters) const;

    // The plain transport: a blocking GET that neither reads nor fills the
    // shared URL cache. None when no bytes arrived; the HTTP status is not
    // looked at.
    std::optional<Reply> requestForService(const std::string& url);
    // The cached transport of forecast-map pictures: answered from the shared
    // URL cache when it holds the address, else loaded (and kept there when
    // it came with a 2xx status and decodes as a picture). Its state starts
    // afresh at every call.
    Reply cachedRequestForService(const std::string& url);
    // The steps of a cached transfer.
    void connectionDidReceiveResponse(int httpStatus);
    void connectionDidReceiveData(std::string_view data);
    void connectionDidFailWithError(const net::HttpError& error);
    void connectionDidFinishLoading();

    // Session service. Each keeps its record as session(). getToken stores
    // the reply's token in the settings suite; checkToken and purgeToken
    // fetch a new token after status 2; authUser fetches one and tries once
    // more, answering with that second attempt; purgeToken clears the stored
    // token and fetches a new anonymous one.
    std::shared_ptr<Session> getToken();
    std::shared_ptr<Session> checkToken();
    std::shared_ptr<Session> authUser(std::string_view username, std::string_view password);
    std::shared_ptr<Session> purgeToken();

    // Spot service; the spot and unit groups follow the listed keys.
    std::shared_ptr<SpotSet> getSpotSetBySearch(std::string_view search);
    std::shared_ptr<SpotSet> getSpotSetByLatLon(float lat, float lon);
    std::shared_ptr<SpotSet> getSpotSetByProfile(std::int64_t profileId, double lat, double lon);
    std::shared_ptr<SpotSet> getSpotSetByZoomLevel(float maxlat, float maxlon, float minlat, float minlon,
                                                   float zoom, float markerh, float markerw);
    // `list`: spot ids, or "lat:lon" positions of forecast points.
    std::shared_ptr<SpotSet> getSpotSetByList(std::string_view list);

    // Model service. A model id of 0 asks for the server's choice (-1).
    std::shared_ptr<ModelDataSet> getModelDataByLatLon(std::int32_t modelId, float lat, float lon);
    std::shared_ptr<ModelSet> getAvailableModelsByArea(float maxlat, float maxlon, float minlat,
                                                       float minlon);
    std::shared_ptr<ModelSet> getAvailableModelsByLatLon(float lat, float lon);

    // Bulletins and meteorologists' forecasts.
    std::shared_ptr<Bulletins> getBulletinsByLatLon(float lat, float lon);
    std::shared_ptr<Bulletins> getWatchesWarnings();
    std::shared_ptr<Forecasts> getAvailableOperationalForecast(float maxlat, float maxlon, float minlat,
                                                               float minlon);
    std::shared_ptr<OperationalForecast> getOperationalForecastById(std::int32_t forecastId);
    std::shared_ptr<Status> addFeedbackForForecastId(std::int32_t forecastId,
                                                     std::int32_t publishedForecastId,
                                                     std::string_view feedback);

    // Alert service.
    std::shared_ptr<Alerts> getAlerts();
    std::shared_ptr<AlertRecords> getAlertHistory();
    std::shared_ptr<AlertDevices> getAlertDevices();
    std::shared_ptr<Status> registerIphoneToken(std::string_view pushToken);
    std::shared_ptr<Status> unregisterIphoneToken(std::string_view pushToken);
    std::shared_ptr<Status> addAlert(const Alert& alert);
    std::shared_ptr<Status> deleteAlert(std::int32_t alertId);
    // Sent to the add-alert method with "alert_id" first and no spot key.
    std::shared_ptr<Status> updateAlert(const Alert& alert, std::int32_t alertId);

    // Pictures; none when the reply is no image.
    std::shared_ptr<gfx::Image> getGauge(const Gauge& gauge);
    std::shared_ptr<gfx::Image> getGraph(const Graph& graph);
    // Through the cached transport; none also for a reply without a 2xx
    // status.
    std::shared_ptr<gfx::Image> getForecastMap(const ForecastMap& forecastMap, std::string_view type);

    // Profile service: profiles, their spots and their saved containers.
    // `containerId` and `profileId` given as a number or a numeric text.
    // None when the reply carries no container (no reply, not JSON, a status
    // other than 0, or no "container_id"); the container may come without
    // any status beside it.
    std::shared_ptr<Container> getContainer(const fnd::Value& containerId);
    std::shared_ptr<Status> addContainerToProfile(const Container& container, std::int64_t profileId);
    std::shared_ptr<Status> addContainerToProfile(const fnd::Value& profileId, std::string_view type,
                                                  std::string_view options, std::string_view name);
    std::shared_ptr<Status> removeContainerFromProfile(std::int32_t containerId);
    std::shared_ptr<Status> updateProfileContainer(std::int32_t containerId, std::string_view options,
                                                   std::string_view name);
    std::shared_ptr<Status> addProfile(std::string_view name);
    std::shared_ptr<Status> copyProfile(std::int32_t profileId, std::string_view newName);
    std::shared_ptr<Status> deleteProfile(std::int32_t profileId);
    // 0 asks for every profile of the account.
    std::shared_ptr<Profiles> getProfiles(std::int32_t profileId);
    // A profile id of 0 is the active profile.
    std::shared_ptr<Status> addSpotToProfile(std::int64_t spotId, std::int64_t profileId);
    std::shared_ptr<Status> addSpotToProfileByLatLon(double latitude, double longitude,
                                                     std::optional<std::string> name, std::int32_t profileId);
    std::shared_ptr<Status> renameFavoritedSpot(std::int32_t favoriteSpotId, std::string_view name);
    std::shared_ptr<Status> sortSpotsInProfile(std::int32_t profileId, std::string_view favSpotList);

private:
    // One exchange with the server: the address, the reply through the plain
    // transport, and the reply as a JSON dictionary or the failure status.
    struct Exchange;
    Exchange exchange(std::string_view service, std::string_view method, const Parameters& parameters);
    template <class Record>
    std::shared_ptr<Record> record(std::string_view service, std::string_view method,
                                   const Parameters& parameters);
    std::shared_ptr<Status> status(std::string_view service, std::string_view method,
                                   const Parameters& parameters);
    std::shared_ptr<gfx::Image> image(std::string_view service, std::string_view method,
                                      const Parameters& parameters);
    std::shared_ptr<Session> sessionCall(std::string_view method, const Parameters& parameters);
    std::shared_ptr<Session> authUser(std::string_view username, std::string_view password, int retriesLeft);
    Parameters withSpotAndUnitGroups(Parameters parameters) const;
    Parameters withUnitGroup(Parameters parameters) const;

    std::string apiKey_;
    std::shared_ptr<Session> session_;
    std::string spotTypes_;
    std::string sortType_;
    std::string windUnit_;
    std::string tempUnit_;
    std::string distUnit_;
    double searchDist_ = 0;
    double recordsPerPage_ = 0;
    double pageNumber_ = 0;

    // The cached transport's transfer.
    std::string requestResult_;
    std::optional<net::HttpError> requestError_;
    int responseStatus_ = 0;
    bool finished_ = false;
};
