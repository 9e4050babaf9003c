/*
 * Turns calls on the weather server into GET addresses, waits for the reply, and hands back a
 * record, a bare status or a picture. The path for JSON calls is urlForService, requestForService,
 * then exchange, which judges the reply once so that record, status and sessionCall can share its
 * verdict. Pictures skip exchange, since their body is not JSON, and the forecast map goes through
 * the URL cache as well. The session token lives in the settings store, not in the object:
 * urlForService reads it for each address, and the session calls replace it, so a token must be
 * stored before the request that is to carry it.
 */
#include "Classes/server/Tallomir.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <limits>

#include "Classes/server/Alert.h"
#include "Classes/server/AlertDevices.h"
#include "Classes/server/AlertRecords.h"
#include "Classes/server/Alerts.h"
#include "Classes/server/Bulletins.h"
#include "Classes/server/Container.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/ForecastMap.h"
#include "Classes/server/Forecasts.h"
#include "Classes/server/Gauge.h"
#include "Classes/server/Graph.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRReplyStatus.h"
#include "Classes/server/KRServerConstants.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/ModelDataSet.h"
#include "Classes/server/ModelSet.h"
#include "Classes/server/OperationalForecast.h"
#include "Classes/server/Profiles.h"
#include "Classes/server/Session.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Status.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ReplyLimits.h"
#include "platform/net/UrlCache.h"

// exchange gives kBadReply both to a body that is not a JSON dictionary and to a dictionary whose
// status cannot be read, so the two constants have to stay equal for callers that compare codes.
static_assert(Tallomir::kBadReply == Status::kUnreadableCode,
              "a code that is no number fails as a reply without status does");

namespace {

// The settings key under which the token is kept; the query parameter that carries it has the same
// text.
constexpr const char* kTallomirTokenKey = "tl_token";
// The reply status on which the session calls fetch a new token by way of getToken.
constexpr int kTokenInvalidStatus = 2;
// A server that keeps refusing fresh tokens must not keep the caller waiting.
constexpr int kAuthUserRetries = 1;

// Fixed six decimals, whatever the size of the number. A float argument is widened to double
// first, so 47.6f goes out as 47.599998, while the double 47.6 gives 47.600000.
std::string tallomirDecimals(double number) {
    return fnd::format("%f", number);
}

std::string tallomirWhole(std::int64_t number) {
    return std::to_string(number);
}

// Clamps instead of cutting off the high bits: 3000000000 becomes 2147483647 rather than a
// negative id that could belong to something else.
std::int32_t tallomirInt32(const fnd::Value& value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(fnd::integerValue(value),
                                                              std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Looks for an exact, case-sensitive match, so "PNG" does not count. The result decides whether
// urlForService asks for raw bytes or for JSON.
bool tallomirAsksForImage(const Tallomir::Parameters& parameters) {
    return std::any_of(parameters.begin(), parameters.end(), [](const Tallomir::Parameter& parameter) {
        return parameter.first == "image_format" &&
               (parameter.second == "png" || parameter.second == "gif" || parameter.second == "jpg");
    });
}

// Reads the store anew on each call, which is how a retry picks up the token that getToken has
// just written. A missing entry and an empty one both come back as empty text.
std::string tallomirStoredToken() {
    return KRAPI::userDefaults()->stringForKey(kTallomirTokenKey).value_or("");
}

// Storing empty text is how purgeToken drops a token, because tallomirStoredToken treats empty and
// absent alike.
void tallomirStoreToken(const std::string& token) {
    KRAPI::sharedKRAPI()->saveSettingsValue(token, kTallomirTokenKey);
}

std::string tallomirSuiteName() {
    return "group.com." + fnd::TextCase::lower(fnd::Bundle::displayName());
}

// The level is tested here, after the caller has built the text, so an expensive line costs its
// building even when nothing is printed.
void tallomirDebugLine(const std::string& line) {
    if (fnd::Log::minimumLevel() <= fnd::LogLevel::Debug) {
        fnd::Log::debug(line);
    }
}

std::shared_ptr<Status> tallomirFailure(std::int64_t code, std::string message) {
    return std::make_shared<Status>(code, std::move(message));
}

// The status of a writing reply: at its top level, else in its "status"
// object, as the other replies carry it.
std::shared_ptr<Status> tallomirReplyStatus(const fnd::Value& reply) {
    // The top level wins. The nested object is looked at only when Status finds nothing to read
    // there, and a null result means that neither place held a status.
    if (auto status = Status::initWithDictionary(reply)) {
        return status;
    }
    if (const fnd::Value* nested = fnd::member(reply, "status")) {
        return Status::initWithDictionary(*nested);
    }
    return nullptr;
}

// The status a caller acts on when the reply is an answer: the one the
// record read, unless it says otherwise than the envelope (no message beside
// the code, the code only at the other level), or none was read at all (a
// method that answers without status).
std::shared_ptr<Status> tallomirAnswerStatus(const std::shared_ptr<Status>& read, std::int64_t code) {
    // Reusing the object that was read keeps whatever else it holds. Otherwise a new status takes
    // the envelope's code and keeps the message: a record that read code 0 under an envelope code
    // of 6 ends with 6 and its old message.
    if (read && read->statusCode() == code) {
        return read;
    }
    return std::make_shared<Status>(code, read ? read->statusMessage() : std::nullopt);
}

} // namespace

// The judged outcome of one JSON call. When failure is null, reply is set, and status() relies on
// that when it dereferences reply. The reverse does not hold: a reply with an error status sets
// both. Since code keeps its success default on a failure, test failure before reading code.
struct Tallomir::Exchange {
    // Service and method joined, such as "spot/getSpotSetBySearch". It names the call in the log
    // and is passed to KRReplyStatus::isAnswer, which judges the reply with the call in view.
    std::string call;
    // The reply when it is a JSON dictionary.
    std::optional<fnd::Value> reply;
    // Why the reply is no answer (none arrived, it is not JSON, it carries
    // an error status or none): what callers get as its status.
    std::shared_ptr<Status> failure;
    // The status code of an answer: 0 or 6.
    std::int64_t code = KRReplyStatus::kSuccess;
    // Stays 0 when no reply arrived.
    int httpStatus = 0;
};

std::shared_ptr<Tallomir> Tallomir::initWithKey(std::string apiKey) {
    return std::make_shared<Tallomir>(std::move(apiKey));
}

Tallomir::Tallomir(std::string apiKey) : apiKey_(std::move(apiKey)) {}

// A null status counts as no answer, so callers may pass on what they hold without testing it
// first.
bool Tallomir::isAnswer(const std::shared_ptr<Status>& status) {
    return status && KRReplyStatus::isAnswerCode(status->statusCode());
}

// Gives the value's own text where it has one, empty text for null, and JSON text for the rest,
// such as a list. The text is not escaped here, because urlForService does that; escaping it twice
// would change what the server reads.
Tallomir::Parameter Tallomir::dictionaryWithParameter(std::string key, const fnd::Value& value) {
    return {std::move(key),
            fnd::textValue(value).value_or(value.is_null() ? std::string() : fnd::toJson(value))};
}

// Like the other setting parameters below, it falls back to a default when the setting is empty or
// 0, so the parameter is sent either way.
Tallomir::Parameter Tallomir::spotTypeDictionary() const {
    return {"spot_types", spotTypes_.empty() ? "1" : spotTypes_};
}

// 0 stands for "not set" and is sent as 100, so a radius of 0 cannot be asked for. The page size
// and page number treat 0 the same way.
Tallomir::Parameter Tallomir::searchRadiusDictionary() const {
    return {"search_dist", searchDist_ == 0 ? "100" : fnd::shortestText(searchDist_)};
}

Tallomir::Parameter Tallomir::sortDictionary() const {
    return {"sort", sortType_.empty() ? "windspeed" : sortType_};
}

Tallomir::Parameter Tallomir::spotRecordsPerPageDictionary() const {
    return {"num_per_page", recordsPerPage_ == 0 ? "100" : fnd::shortestText(recordsPerPage_)};
}

Tallomir::Parameter Tallomir::pageNumDictionary() const {
    return {"page", pageNumber_ == 0 ? "1" : fnd::shortestText(pageNumber_)};
}

Tallomir::Parameter Tallomir::unitWindDictionary() const {
    return {"units_wind", windUnit_.empty() ? "mph" : windUnit_};
}

Tallomir::Parameter Tallomir::unitTempDictionary() const {
    return {"units_temp", tempUnit_.empty() ? "f" : tempUnit_};
}

Tallomir::Parameter Tallomir::unitDistanceDictionary() const {
    return {"units_distance", distUnit_.empty() ? "mi" : distUnit_};
}

// Read from the current settings at the time of the call, so a changed page number or sort order
// takes effect with the next request.
Tallomir::Parameters Tallomir::spotServiceSpecificArray() const {
    return {spotTypeDictionary(), searchRadiusDictionary(), sortDictionary(), spotRecordsPerPageDictionary(),
            pageNumDictionary()};
}

Tallomir::Parameters Tallomir::extrasArray() const {
    return {unitWindDictionary(), unitDistanceDictionary(), unitTempDictionary()};
}

// Appends the five spot parameters and then the three unit parameters to the method's own. A
// search with one parameter of its own thus sends nine. Nothing removes duplicates, so a key from
// either group that the caller also passes would appear twice in the address.
Tallomir::Parameters Tallomir::withSpotAndUnitGroups(Parameters parameters) const {
    const Parameters spotGroup = spotServiceSpecificArray();
    parameters.insert(parameters.end(), spotGroup.begin(), spotGroup.end());
    return withUnitGroup(std::move(parameters));
}

// Takes the list by value so that a caller can move its own list in and have it extended without
// another copy.
Tallomir::Parameters Tallomir::withUnitGroup(Parameters parameters) const {
    const Parameters unitGroup = extrasArray();
    parameters.insert(parameters.end(), unitGroup.begin(), unitGroup.end());
    return parameters;
}

// The service text brings its own trailing slash, so "spot/" and "getSpotSetBySearch" join without
// a separator.
std::string Tallomir::urlForService(std::string_view service, std::string_view method,
                                    const Parameters& parameters) const {
    std::string url = fnd::AppConfig::serverBaseAddress() + KRServerConstants::restRoot;
    url.append(service);
    url.append(method);
    // The token parameter is written even when no token is stored. It brings the "?", which lets
    // everything after it start with "&" without a test for the first parameter.
    url += "?tl_token=" + fnd::UrlEscape::escapeComponent(tallomirStoredToken());
    // Each value is escaped on its own, so that an "&", "=" or "+" in a name
    // or a search text reaches the server as part of that value.
    for (const auto& [key, value] : parameters) {
        url += "&" + fnd::UrlEscape::escapeComponent(key) + "=" + fnd::UrlEscape::escapeComponent(value);
    }
    tallomirDebugLine("User defaults suite name " + tallomirSuiteName());
    // Decided from the parameters, not from the method called: a picture request gets raw bytes
    // only if its list holds an image_format of png, gif or jpg.
    url += tallomirAsksForImage(parameters) ? "&format=raw" : "&format=json";
    url += "&v=";
    url += KRServerConstants::protocolVersion;
    // The console redacts the token, the API key and passwords in addresses.
    tallomirDebugLine("Request URL: " + url);
    return url;
}

// Waits for the transfer and gives nothing when no reply arrived or its body is empty. The HTTP
// status is passed on but not judged here, so an error page with a JSON body still reaches
// exchange, where the status inside it decides.
std::optional<Tallomir::Reply> Tallomir::requestForService(const std::string& url) {
    net::HttpClient::GetOptions options;
    options.timeoutSeconds = kTimeoutSeconds;
    // The server's replies are never fresh for later use, and many carry the
    // session token: none goes into the shared URL cache, which keeps its
    // room for the forecast-map pictures.
    options.urlCachePolicy = net::UrlCachePolicy::ReloadIgnoringCacheData;
    net::HttpResult result = net::HttpClient::get(url, options);
    if (!result.receivedReply() || result.body.empty()) {
        return std::nullopt;
    }
    return Reply{std::move(result.body), std::nullopt, result.statusCode};
}

// Fetches by way of the URL cache and collects the outcome in members that the connection methods
// below fill. Those members hold one transfer at a time, so a second call on the same object must
// wait until the first has returned.
Tallomir::Reply Tallomir::cachedRequestForService(const std::string& url) {
    const auto cache = net::UrlCache::shared();
    tallomirDebugLine(fnd::format("Cache memory capacity = %lu bytes", cache->memoryCapacity()));
    tallomirDebugLine(fnd::format("Cache disk capacity = %lu bytes", cache->diskCapacity()));
    tallomirDebugLine(fnd::format("Cache Memory Usage = %lu bytes", cache->currentMemoryUsage()));
    tallomirDebugLine(fnd::format("Cache Disc Usage = %lu bytes", cache->currentDiskUsage()));

    // Every call starts afresh, so that one client can fetch several pictures.
    requestResult_.clear();
    // The error must go as well as the data. The success path does not touch it, so one failed
    // fetch would otherwise make getForecastMap reject the pictures that follow.
    requestError_.reset();
    responseStatus_ = 0;
    finished_ = false;

    net::HttpClient::GetOptions options;
    options.timeoutSeconds = kTimeoutSeconds;
    // The URL cache keeps only 2xx replies, so an error page is never served
    // again in place of the picture.
    options.urlCachePolicy = net::UrlCachePolicy::ReturnCacheDataElseLoad;
    options.maximumResponseBytes = net::ReplyLimits::kImage;
    // Read from the cache first and for good: a body that is no picture
    // (empty, cut short, an error text) would stand in for it until the
    // cache is emptied, however soon the server is well again.
    options.isWorthStoring = [](const std::string& body) { return gfx::Image::fromData(body) != nullptr; };
    net::HttpResult result = net::HttpClient::get(url, options);
    // A cached picture is complete at once and fills the members directly. The connection methods
    // are used for a reply or an error from the network.
    if (result.fromCache) {
        tallomirDebugLine("cached request");
        requestResult_ = std::move(result.body);
        responseStatus_ = result.statusCode;
        finished_ = true;
    } else if (result.error) {
        // After a failure the data is still empty and the status still 0 from the reset above, so
        // the returned Reply carries the error alone.
        connectionDidFailWithError(*result.error);
    } else {
        // The order matters: connectionDidReceiveResponse clears the collected data, so calling it
        // after connectionDidReceiveData would throw the body away.
        connectionDidReceiveResponse(result.statusCode);
        connectionDidReceiveData(result.body);
        connectionDidFinishLoading();
    }
    return Reply{requestResult_, requestError_, responseStatus_};
}

// A new response starts a new body, so whatever was collected before it is dropped.
void Tallomir::connectionDidReceiveResponse(int httpStatus) {
    responseStatus_ = httpStatus;
    requestResult_.clear();
}

// Appends instead of assigning, so a body handed over in several pieces is joined in the order of
// the calls.
void Tallomir::connectionDidReceiveData(std::string_view data) {
    requestResult_.append(data);
}

// Leaves the collected data as it is, so a reader has to test the error before using the data.
void Tallomir::connectionDidFailWithError(const net::HttpError& error) {
    requestError_ = error;
    finished_ = true;
}

void Tallomir::connectionDidFinishLoading() {
    tallomirDebugLine("did finish loading");
    finished_ = true;
}

// Sends one call and sorts the outcome: no reply gives kNoReply, a body that is no JSON dictionary
// gives kBadReply, a dictionary with an error status gives that status, and one with an unreadable
// status gives kBadReply again. Only an answer leaves failure null.
Tallomir::Exchange Tallomir::exchange(std::string_view service, std::string_view method,
                                      const Parameters& parameters) {
    Exchange exchange;
    exchange.call = std::string(service) + std::string(method);
    const auto reply = requestForService(urlForService(service, method, parameters));
    if (!reply) {
        exchange.failure = tallomirFailure(kNoReply, "No reply from the server");
        return exchange;
    }
    exchange.httpStatus = reply->httpStatus;
    auto parsed = fnd::parseJson(reply->data);
    // Valid JSON is not enough. A body of "[]" parses but has no members to read a status or a
    // record from, so it fails like broken text.
    if (!parsed || !parsed->is_object()) {
        DebugOutput::sharedDebug()->output(DebugOutput::errorTitle(), false, true, __FILE__, __LINE__,
                                           "The reply of %@ (HTTP %d) is not JSON", exchange.call,
                                           reply->httpStatus);
        exchange.failure = tallomirFailure(kBadReply, "The server's reply is not JSON");
        return exchange;
    }
    // Kept before the status is judged, so that record and sessionCall can fill their object from
    // a reply that carries an error status too.
    exchange.reply = std::move(parsed);
    // The queued requests take the same reply the same way.
    const std::int64_t code = KRReplyStatus::codeOf(*exchange.reply);
    // isAnswer also sees the reply and the call, so it can accept a method that answers without
    // status. The code is then no answer code, and kSuccess is stored in its place, which keeps
    // Exchange::code to the values callers know.
    if (KRReplyStatus::isAnswer(code, *exchange.reply, exchange.call)) {
        exchange.code = KRReplyStatus::isAnswerCode(code) ? code : KRReplyStatus::kSuccess;
    } else if (code != KRReplyStatus::kNoStatus) {
        // Takes the code from codeOf and the message from wherever the reply holds it, so the
        // caller sees the server's own reason.
        exchange.failure = tallomirAnswerStatus(tallomirReplyStatus(*exchange.reply), code);
    } else {
        DebugOutput::sharedDebug()->output(DebugOutput::errorTitle(), false, true, __FILE__, __LINE__,
                                           "The reply of %@ has no status that can be read", exchange.call);
        exchange.failure = tallomirFailure(kBadReply, "The server's reply has no status that can be read");
    }
    return exchange;
}

// Builds the record even when the call failed: with no JSON reply it is made from an empty
// dictionary, and the reason is in its status. Callers therefore test the status rather than the
// pointer. A Record type used here has to return an object from initWithDictionary for an empty
// dictionary, because the result is used at once.
template <class Record>
std::shared_ptr<Record> Tallomir::record(std::string_view service, std::string_view method,
                                         const Parameters& parameters) {
    // The new variable is already in scope inside its own initializer and hides the method of the
    // same name; "this->" is what reaches the method.
    const Exchange exchange = this->exchange(service, method, parameters);
    auto record = Record::initWithDictionary(exchange.reply ? *exchange.reply : fnd::Value::object());
    // A failure replaces whatever status the record read for itself. On an answer, the record's
    // status is kept if its code agrees with the envelope.
    record->setStatus(exchange.failure ? exchange.failure
                                       : tallomirAnswerStatus(record->status(), exchange.code));
    return record;
}

// For calls whose reply carries nothing but a verdict. The result is not null in either branch,
// since a failure is returned as it stands and an answer is given a status if it had none.
std::shared_ptr<Status> Tallomir::status(std::string_view service, std::string_view method,
                                         const Parameters& parameters) {
    const Exchange exchange = this->exchange(service, method, parameters);
    if (exchange.failure) {
        // Returning here is what allows the dereference of reply below: without a failure,
        // exchange has stored a reply.
        return exchange.failure;
    }
    return tallomirAnswerStatus(tallomirReplyStatus(*exchange.reply), exchange.code);
}

std::shared_ptr<gfx::Image> Tallomir::image(std::string_view service, std::string_view method,
                                            const Parameters& parameters) {
    // Bypasses exchange, because a picture has no status to read. A missing reply and a body that
    // does not decode both end as null, so the caller cannot learn the reason.
    const auto reply = requestForService(urlForService(service, method, parameters));
    return reply ? gfx::Image::fromData(reply->data) : nullptr;
}

// Session service

std::shared_ptr<Session> Tallomir::sessionCall(std::string_view method, const Parameters& parameters) {
    // Does for Session what record does for the other types. The status is set on both paths,
    // which the session methods rely on when they read its code without a null test.
    const Exchange exchange = this->exchange("session/", method, parameters);
    auto session = Session::initWithDictionary(exchange.reply ? *exchange.reply : fnd::Value::object());
    session->setStatus(exchange.failure ? exchange.failure
                                        : tallomirAnswerStatus(session->status(), exchange.code));
    return session;
}

std::shared_ptr<Session> Tallomir::getToken() {
    auto session = sessionCall("getToken", {{"tl_apikey", apiKey_}});
    // A reply without a token leaves the stored one in place, so a failed fetch does not end a
    // session that still works.
    if (session->token()) {
        tallomirStoreToken(*session->token());
    }
    session_ = session;
    return session;
}

std::shared_ptr<Session> Tallomir::checkToken() {
    auto session = sessionCall("checkToken", {});
    // On status 2 a fresh token is fetched and stored, but the caller still gets the answer to the
    // check itself, with its status 2. That status means the old token was refused, not that none
    // is available now.
    if (session->status()->statusCode() == kTokenInvalidStatus) {
        getToken();
    } else if (session->token()) {
        tallomirStoreToken(*session->token());
    }
    // Set after getToken, which also writes session_, so the member ends up holding the same
    // session that is returned.
    session_ = session;
    return session;
}

std::shared_ptr<Session> Tallomir::authUser(std::string_view username, std::string_view password) {
    return authUser(username, password, kAuthUserRetries);
}

// With one retry, the worst case is two sign-ins with one getToken between them: the first status
// 2 fetches a token and calls again with retriesLeft 0, and a second status 2 is returned as it
// is.
std::shared_ptr<Session> Tallomir::authUser(std::string_view username, std::string_view password,
                                            int retriesLeft) {
    // The stored token is read inside this call, not handed down from the first attempt, so the
    // retry sends the one that getToken has just saved.
    auto session = sessionCall("authUser", {{"tl_token", tallomirStoredToken()},
                                            {"tl_user", std::string(username)},
                                            {"tl_pass", std::string(password)}});
    if (session->status()->statusCode() == kTokenInvalidStatus && retriesLeft > 0) {
        // The answer to a sign-in is the attempt made with the fresh token.
        getToken();
        return authUser(username, password, retriesLeft - 1);
    }
    if (session->token()) {
        tallomirStoreToken(*session->token());
    }
    session_ = session;
    return session;
}

std::shared_ptr<Session> Tallomir::purgeToken() {
    auto session = sessionCall("purgeToken", {{"tl_token", tallomirStoredToken()}});
    // A refused token needs no purging and is simply replaced. A reply with neither status 2 nor a
    // token leaves the store unchanged.
    if (session->status()->statusCode() == kTokenInvalidStatus) {
        getToken();
    } else if (session->token()) {
        // A new anonymous session follows every sign-out.
        tallomirStoreToken("");
        // The old token has to be cleared before this call. The other way round, the fresh token
        // would be wiped, and if the fetch fails, the empty store keeps later requests from using
        // the purged one.
        getToken();
    }
    session_ = session;
    return session;
}

// Spot service

std::shared_ptr<SpotSet> Tallomir::getSpotSetBySearch(std::string_view search) {
    tallomirDebugLine("getSpotBySearch suite name: " + tallomirSuiteName());
    tallomirDebugLine(std::string("getSpotBySearch token: ") +
                      (tallomirStoredToken().empty() ? "(null)" : "(redacted)"));
    // The search text goes in unescaped, because urlForService escapes it with the other values.
    return record<SpotSet>("spot/", "getSpotSetBySearch",
                           withSpotAndUnitGroups({{"search", std::string(search)}}));
}

std::shared_ptr<SpotSet> Tallomir::getSpotSetByLatLon(float lat, float lon) {
    return record<SpotSet>(
        "spot/", "getSpotSetByLatLon",
        withSpotAndUnitGroups({{"lat", tallomirDecimals(lat)}, {"lon", tallomirDecimals(lon)}}));
}

// Writes the coordinates with fnd::shortestText, unlike the neighbouring calls with their six
// decimals, so the same point can have a different text here.
std::shared_ptr<SpotSet> Tallomir::getSpotSetByProfile(std::int64_t profileId, double lat, double lon) {
    return record<SpotSet>("spot/", "getSpotSetByProfile",
                           withSpotAndUnitGroups({{"profile_id", tallomirWhole(profileId)},
                                                  {"lat", fnd::shortestText(lat)},
                                                  {"lon", fnd::shortestText(lon)}}));
}

// The arguments put both maxima before the minima, and as they are all floats, a swapped pair
// compiles without a word. The keys read "lat_min" here but "min_lat" in getAvailableModelsByArea;
// they are the server's names and cannot be unified on this side.
std::shared_ptr<SpotSet> Tallomir::getSpotSetByZoomLevel(float maxlat, float maxlon, float minlat,
                                                         float minlon, float zoom, float markerh,
                                                         float markerw) {
    return record<SpotSet>("spot/", "getSpotSetByZoomLevel",
                           withSpotAndUnitGroups({{"lat_min", tallomirDecimals(minlat)},
                                                  {"lat_max", tallomirDecimals(maxlat)},
                                                  {"lon_min", tallomirDecimals(minlon)},
                                                  {"lon_max", tallomirDecimals(maxlon)},
                                                  {"zoom", tallomirDecimals(zoom)},
                                                  {"marker_h", tallomirDecimals(markerh)},
                                                  {"marker_w", tallomirDecimals(markerw)}}));
}

std::shared_ptr<SpotSet> Tallomir::getSpotSetByList(std::string_view list) {
    return record<SpotSet>("spot/", "getSpotSetByList",
                           withSpotAndUnitGroups({{"spot_list", std::string(list)}}));
}

// Model service

std::shared_ptr<ModelDataSet> Tallomir::getModelDataByLatLon(std::int32_t modelId, float lat, float lon) {
    // A model id of 0 is sent as -1; other ids go out unchanged. This call also carries the spot
    // group, which the two model-list calls below leave out.
    return record<ModelDataSet>(
        "model/", "getModelDataByLatLon",
        withSpotAndUnitGroups({{"model_id", tallomirWhole(modelId == 0 ? -1 : modelId)},
                               {"lat", tallomirDecimals(lat)},
                               {"lon", tallomirDecimals(lon)}}));
}

// Takes the corners in the same order as getSpotSetByZoomLevel: maximum latitude and longitude
// first, then the minima.
std::shared_ptr<ModelSet> Tallomir::getAvailableModelsByArea(float maxlat, float maxlon, float minlat,
                                                             float minlon) {
    return record<ModelSet>("model/", "getAvailableModelsByArea",
                            withUnitGroup({{"max_lat", tallomirDecimals(maxlat)},
                                           {"max_lon", tallomirDecimals(maxlon)},
                                           {"min_lat", tallomirDecimals(minlat)},
                                           {"min_lon", tallomirDecimals(minlon)}}));
}

std::shared_ptr<ModelSet> Tallomir::getAvailableModelsByLatLon(float lat, float lon) {
    return record<ModelSet>("model/", "getAvailableModelsByLatLon",
                            withUnitGroup({{"lat", tallomirDecimals(lat)}, {"lon", tallomirDecimals(lon)}}));
}

// Bulletins and forecasts

std::shared_ptr<Bulletins> Tallomir::getBulletinsByLatLon(float lat, float lon) {
    return record<Bulletins>("bulletins/", "getBulletins",
                             withUnitGroup({{"lat", tallomirDecimals(lat)}, {"lon", tallomirDecimals(lon)}}));
}

// Has no parameters of its own, so the address carries just the units beside the token, format and
// version.
std::shared_ptr<Bulletins> Tallomir::getWatchesWarnings() {
    return record<Bulletins>("bulletins/", "getWatchesWarnings", withUnitGroup({}));
}

// The server's method name is plural, and the type is fixed to "all" rather than left to the
// caller.
std::shared_ptr<Forecasts> Tallomir::getAvailableOperationalForecast(float maxlat, float maxlon, float minlat,
                                                                     float minlon) {
    return record<Forecasts>("forecast/", "getAvailableOperationalForecasts",
                             withUnitGroup({{"min_lat", tallomirDecimals(minlat)},
                                            {"max_lat", tallomirDecimals(maxlat)},
                                            {"min_lon", tallomirDecimals(minlon)},
                                            {"max_lon", tallomirDecimals(maxlon)},
                                            {"type", "all"}}));
}

std::shared_ptr<OperationalForecast> Tallomir::getOperationalForecastById(std::int32_t forecastId) {
    return record<OperationalForecast>("forecast/", "getOperationalForecast",
                                       withUnitGroup({{"forecast_id", tallomirWhole(forecastId)}}));
}

// Needs two ids, the forecast's and the published forecast's. Both are plain 32-bit numbers, so
// mixing them up goes unnoticed by the compiler.
std::shared_ptr<Status> Tallomir::addFeedbackForForecastId(std::int32_t forecastId,
                                                           std::int32_t publishedForecastId,
                                                           std::string_view feedback) {
    return status("forecast/", "addFeedback",
                  withUnitGroup({{"forecast_id", tallomirWhole(forecastId)},
                                 {"published_forecast_id", tallomirWhole(publishedForecastId)},
                                 {"feedback", std::string(feedback)}}));
}

// Alert service

std::shared_ptr<Alerts> Tallomir::getAlerts() {
    return record<Alerts>("alert/", "getAlerts", withUnitGroup({}));
}

std::shared_ptr<AlertRecords> Tallomir::getAlertHistory() {
    return record<AlertRecords>("alert/", "getAlertHistory", withUnitGroup({}));
}

std::shared_ptr<AlertDevices> Tallomir::getAlertDevices() {
    return record<AlertDevices>("alert/", "getAlertDevices", withUnitGroup({}));
}

// The server spells the method with "IPhone", unlike the name here. The text in the call is what
// reaches the server, so it must keep its capitals.
std::shared_ptr<Status> Tallomir::registerIphoneToken(std::string_view pushToken) {
    return status("alert/", "registerIPhoneToken", withUnitGroup({{"iphone_token", std::string(pushToken)}}));
}

std::shared_ptr<Status> Tallomir::unregisterIphoneToken(std::string_view pushToken) {
    return status("alert/", "unregisterIPhoneToken",
                  withUnitGroup({{"iphone_token", std::string(pushToken)}}));
}

// The alert writes its own fields; the false marks a new alert, as opposed to the true that
// updateAlert passes.
std::shared_ptr<Status> Tallomir::addAlert(const Alert& alert) {
    return status("alert/", "addAlert", withUnitGroup(alert.queryParameters(false)));
}

std::shared_ptr<Status> Tallomir::deleteAlert(std::int32_t alertId) {
    return status("alert/", "deleteAlert", withUnitGroup({{"alert_id", tallomirWhole(alertId)}}));
}

// Goes to the same server method as addAlert. What sets it apart is the alert_id at the head of
// the list and the fields built with true, so dropping the id would leave a request without the
// alert it is meant for.
std::shared_ptr<Status> Tallomir::updateAlert(const Alert& alert, std::int32_t alertId) {
    Parameters parameters{{"alert_id", tallomirWhole(alertId)}};
    const Parameters fields = alert.queryParameters(true);
    parameters.insert(parameters.end(), fields.begin(), fields.end());
    return status("alert/", "addAlert", withUnitGroup(std::move(parameters)));
}

// Pictures

std::shared_ptr<gfx::Image> Tallomir::getGauge(const Gauge& gauge) {
    // The gauge has to supply image_format among its own parameters; without it the address asks
    // for JSON and no picture can be decoded.
    return image("graph/", "getGauge", withUnitGroup(gauge.queryParameters()));
}

std::shared_ptr<gfx::Image> Tallomir::getGraph(const Graph& graph) {
    return image("graph/", "getGraph", withUnitGroup(graph.queryParameters()));
}

// The one picture fetched through the cache, so a repeated request can be met without the network.
std::shared_ptr<gfx::Image> Tallomir::getForecastMap(const ForecastMap& forecastMap, std::string_view type) {
    const Reply reply = cachedRequestForService(
        urlForService("map/", "getForecastMap", withUnitGroup(forecastMap.queryParameters(type))));
    // After a failed transfer the status is 0, which falls outside the range too. Within 200 to
    // 299 the body is tried as a picture; a 404 page is turned away without decoding.
    if (reply.error || reply.httpStatus < 200 || reply.httpStatus >= 300) {
        return nullptr;
    }
    return gfx::Image::fromData(reply.data);
}

// Profile service

std::shared_ptr<Container> Tallomir::getContainer(const fnd::Value& containerId) {
    // The id may come as any JSON value and is brought into the 32-bit range before it is sent.
    const Exchange exchange =
        this->exchange("profile/", "getContainer",
                       withUnitGroup({{"container_id", tallomirWhole(tallomirInt32(containerId))}}));
    // No JSON dictionary arrived, so there is nothing to describe or to build from.
    if (!exchange.reply) {
        return nullptr;
    }
    tallomirDebugLine("container: " + fnd::description(*exchange.reply));
    // The container is the reply itself, with or without a status beside it.
    if (exchange.failure || exchange.code != KRReplyStatus::kSuccess ||
        fnd::member(*exchange.reply, "container_id") == nullptr) {
        // Null covers three cases here: a failure, an answer whose code is not plain success, and
        // a reply without container_id. The code test is stricter than in the other calls, which
        // accept 6 as an answer as well. The log line is what tells a failure from a missing
        // container.
        fnd::Log::info(fnd::format("Saved map %d not loaded: %@", tallomirInt32(containerId),
                                   exchange.failure ? exchange.failure->description()
                                                    : std::string("the reply holds no container")));
        return nullptr;
    }
    return Container::initWithDictionary(*exchange.reply);
}

// Missing parts are sent as neutral text, "{}" for the options and empty text for type and name,
// so the four keys are present in each request.
std::shared_ptr<Status> Tallomir::addContainerToProfile(const Container& container, std::int64_t profileId) {
    const std::string options = container.options() ? container.options()->jsonString() : std::string("{}");
    return status("profile/", "addContainerToProfile",
                  withUnitGroup({{"profile_id", tallomirWhole(profileId)},
                                 {"container_type_id", container.container_type_id().value_or("")},
                                 {"options", options},
                                 {"name", container.name().value_or("")}}));
}

// For callers that hold the parts rather than a Container. The profile id passes through the
// 32-bit clamp, unlike in the overload above: 3000000000 goes out as 2147483647 here and unchanged
// there.
std::shared_ptr<Status> Tallomir::addContainerToProfile(const fnd::Value& profileId, std::string_view type,
                                                        std::string_view options, std::string_view name) {
    return status("profile/", "addContainerToProfile",
                  withUnitGroup({{"profile_id", tallomirWhole(tallomirInt32(profileId))},
                                 {"container_type_id", std::string(type)},
                                 {"options", std::string(options)},
                                 {"name", std::string(name)}}));
}

std::shared_ptr<Status> Tallomir::removeContainerFromProfile(std::int32_t containerId) {
    return status("profile/", "removeContainerFromProfile",
                  withUnitGroup({{"container_id", tallomirWhole(containerId)}}));
}

// Options and name are both sent each time, so a caller that changes one must pass the current
// text of the other; an empty argument goes out as an empty value, not as "unchanged".
std::shared_ptr<Status> Tallomir::updateProfileContainer(std::int32_t containerId, std::string_view options,
                                                         std::string_view name) {
    return status("profile/", "updateProfileContainer",
                  withUnitGroup({{"container_id", tallomirWhole(containerId)},
                                 {"options", std::string(options)},
                                 {"name", std::string(name)}}));
}

std::shared_ptr<Status> Tallomir::addProfile(std::string_view name) {
    return status("profile/", "addProfile", withUnitGroup({{"name", std::string(name)}}));
}

std::shared_ptr<Status> Tallomir::copyProfile(std::int32_t profileId, std::string_view newName) {
    return status("profile/", "copyProfile",
                  withUnitGroup({{"profile_id", tallomirWhole(profileId)}, {"name", std::string(newName)}}));
}

std::shared_ptr<Status> Tallomir::deleteProfile(std::int32_t profileId) {
    return status("profile/", "deleteProfile", withUnitGroup({{"profile_id", tallomirWhole(profileId)}}));
}

// With 0 the profile_id is left out altogether instead of being sent as 0, so the request names no
// profile.
std::shared_ptr<Profiles> Tallomir::getProfiles(std::int32_t profileId) {
    Parameters parameters;
    if (profileId != 0) {
        parameters.emplace_back("profile_id", tallomirWhole(profileId));
    }
    return record<Profiles>("profile/", "getProfiles", withUnitGroup(std::move(parameters)));
}

// The spot comes first and the profile second, both as 64-bit integers, so a swap compiles. A
// profileId of 0 leaves the parameter out, as in getProfiles.
std::shared_ptr<Status> Tallomir::addSpotToProfile(std::int64_t spotId, std::int64_t profileId) {
    Parameters parameters{{"spot_id", tallomirWhole(spotId)}};
    if (profileId != 0) {
        parameters.emplace_back("profile_id", tallomirWhole(profileId));
    }
    return status("profile/", "addSpotToProfile", withUnitGroup(std::move(parameters)));
}

// Uses the same server method as addSpotToProfile but sends lat and lon in place of spot_id. A
// name that is absent or empty is left out, as is a profileId of 0.
std::shared_ptr<Status> Tallomir::addSpotToProfileByLatLon(double latitude, double longitude,
                                                           std::optional<std::string> name,
                                                           std::int32_t profileId) {
    Parameters parameters{{"lat", tallomirDecimals(latitude)}, {"lon", tallomirDecimals(longitude)}};
    if (name && !name->empty()) {
        parameters.emplace_back("name", std::move(*name));
    }
    if (profileId != 0) {
        parameters.emplace_back("profile_id", tallomirWhole(profileId));
    }
    return status("profile/", "addSpotToProfile", withUnitGroup(std::move(parameters)));
}

// The id is sent as fav_spot_id, the favourite's own id, which is not the spot_id that
// addSpotToProfile sends.
std::shared_ptr<Status> Tallomir::renameFavoritedSpot(std::int32_t favoriteSpotId, std::string_view name) {
    return status(
        "profile/", "updateCustomSpot",
        withUnitGroup({{"fav_spot_id", tallomirWhole(favoriteSpotId)}, {"name", std::string(name)}}));
}

// The list is passed on as one text, neither split nor checked; its separators are escaped with
// the rest and so stay inside the one parameter.
std::shared_ptr<Status> Tallomir::sortSpotsInProfile(std::int32_t profileId, std::string_view favSpotList) {
    return status("profile/", "sortSpotsInProfile",
                  withUnitGroup({{"profile_id", tallomirWhole(profileId)},
                                 {"fav_spot_id_list", std::string(favSpotList)}}));
}
