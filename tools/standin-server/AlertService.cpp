/*
 * Answers the requests that list, add, change, delete and switch alerts, register phones for them
 * and report the messages they sent. The handlers work on the account inside a callback given to
 * onAccount, and the fields of an alert form pass through applyForm before an alert is stored.
 * Sent messages are not recorded: sentAlertMessages works them out again from the weather at past
 * hours, and both the device list and the history build on it. Alerts name devices by id, so a
 * device keeps its id when its address changes.
 */
#include "tools/standin-server/AlertService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "tools/standin-server/Account.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/AlertCheck.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/Units.h"

namespace standin {

namespace {

constexpr const char* kAlertServiceName = "alert";
constexpr const char* kSuccessMessage = "OK";
// The intervals in minutes that applyForm accepts. Its error text repeats the list and has to
// change with it.
constexpr int kFrequencies[] = {30, 60, 120, 360, 720, 1440};
// How many pushes a phone that registers itself may receive a day.
constexpr int kRegisteredPhoneMessageLimit = 200;
// What a new alert must carry; an update may carry any of them.
constexpr const char* kRequiredFields[] = {"min_threshold", "trigger",    "days",    "directions",
                                           "frequency",     "start_time", "end_time"};

using FormError = std::optional<std::string>;

// Brings a time of day to one form with two digits a part: 27000 becomes "07:30:00".
std::string timeText(int secondsOfDay) {
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", secondsOfDay / 3600, secondsOfDay / 60 % 60,
                  secondsOfDay % 60);
    return text;
}

// Sorted, without repeats, each within 0 to `highest`.
FormError readIndexes(const Request& request, const char* key, int highest, std::vector<int>& into) {
    auto numbers = QueryValues::integers(request.queryValue(key));
    if (!numbers) {
        return std::string(key) + " must be numbers";
    }
    std::vector<int> indexes;
    for (std::int64_t number : *numbers) {
        if (number < 0 || number > highest) {
            return std::string(key) + " must lie between 0 and " + std::to_string(highest);
        }
        indexes.push_back(static_cast<int>(number));
    }
    // Sorting has to come before std::unique, which drops only neighbouring repeats: 3, 1, 3
    // becomes 1, 3, 3 and then 1, 3. The caller's list is replaced only once every number has
    // passed.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    into = std::move(indexes);
    return std::nullopt;
}

FormError readTime(const Request& request, const char* key, std::string& into) {
    // Uses the same parser as AlertCheck::isFiring, so a time accepted here can be read again when
    // the alert is judged.
    auto seconds = AlertCheck::secondsOfDay(request.queryValue(key));
    if (!seconds) {
        return std::string(key) + " must be a time \"HH:mm:ss\"";
    }
    into = timeText(*seconds);
    return std::nullopt;
}

FormError readThresholds(const Request& request, AlertRule& alert) {
    if (request.hasQuery("min_threshold")) {
        auto minimum = QueryValues::number(request, "min_threshold");
        if (!minimum || *minimum < 0) {
            return std::string("min_threshold must be a wind speed");
        }
        alert.minimumMph = *minimum;
    }
    if (request.hasQuery("max_threshold")) {
        std::string text = request.queryValue("max_threshold");
        auto maximum = QueryValues::number(text);
        if (!text.empty() && (!maximum || *maximum < 0)) {
            return std::string("max_threshold must be a wind speed or empty");
        }
        // An empty text or a 0 takes the upper limit away. alertJson writes a missing limit as 0,
        // so a client can send back the value it received.
        alert.maximumMph = maximum && *maximum > 0 ? maximum : std::nullopt;
    }
    // Compares the merged alert, not just the request: raising only the minimum to 20 is refused
    // when the stored maximum is 15. Equal limits are refused too.
    if (alert.maximumMph && alert.minimumMph >= *alert.maximumMph) {
        return std::string("min_threshold must be below max_threshold");
    }
    return std::nullopt;
}

// Changes `alert` by the fields of the form that the request carries.
FormError applyForm(const Request& request, AlertRule& alert) {
    // Fields are written as they are read, so an error further down leaves the alert partly
    // changed. Callers therefore pass a new alert or a copy and drop it on an error. The id, spot,
    // profile and enabled flag are not touched here.
    if (request.hasQuery("alert_devices")) {
        auto devices = QueryValues::integers(request.queryValue("alert_devices"));
        if (!devices) {
            return std::string("alert_devices must be numbers");
        }
        alert.devices.assign(devices->begin(), devices->end());
    }
    // Pointers to members let one loop fill both times. The start may lie after the end, because
    // AlertCheck takes that as a window across midnight.
    for (auto [key, field] :
         {std::pair{"start_time", &AlertRule::startTime}, std::pair{"end_time", &AlertRule::endTime}}) {
        if (request.hasQuery(key)) {
            if (FormError error = readTime(request, key, alert.*field)) {
                return error;
            }
        }
    }
    if (request.hasQuery("days")) {
        if (FormError error = readIndexes(request, "days", 6, alert.days)) {
            return error;
        }
    }
    if (request.hasQuery("directions")) {
        if (FormError error = readIndexes(request, "directions", 15, alert.directions)) {
            return error;
        }
    }
    if (request.hasQuery("frequency")) {
        auto minutes = QueryValues::integer(request, "frequency");
        if (!minutes ||
            std::find(std::begin(kFrequencies), std::end(kFrequencies), *minutes) == std::end(kFrequencies)) {
            return std::string("frequency must be 30, 60, 120, 360, 720 or 1440 minutes");
        }
        alert.frequencyMinutes = static_cast<int>(*minutes);
    }
    if (FormError error = readThresholds(request, alert)) {
        return error;
    }
    if (request.hasQuery("trigger")) {
        // The case of the letters does not matter on input; alertJson answers with "Average" or
        // "Gust".
        std::string trigger = QueryValues::lowerCase(request.queryValue("trigger"));
        if (trigger != "average" && trigger != "gust") {
            return std::string("trigger must be \"Average\" or \"Gust\"");
        }
        alert.averageTrigger = trigger == "average";
    }
    if (request.hasQuery("model_ids")) {
        auto models = QueryValues::integers(request.queryValue("model_ids"));
        if (!models) {
            return std::string("model_ids must be numbers");
        }
        // The client sends -1 for an alert on forecasts without a model.
        alert.modelIds.clear();
        for (std::int64_t model : *models) {
            if (model >= 0) {
                alert.modelIds.push_back(static_cast<int>(model));
            }
        }
    }
    if (request.hasQuery("is_extended_fx")) {
        auto extended = QueryValues::flag(request.queryValue("is_extended_fx"));
        if (!extended) {
            return std::string("is_extended_fx must be \"true\" or \"false\"");
        }
        alert.extendedForecast = *extended;
    }
    return std::nullopt;
}

FormError missingField(const Request& request) {
    // Looks only for the presence of each field and reports the first one missing; applyForm
    // judges the values. An update skips this check, since a field that is not sent keeps its
    // stored value.
    for (const char* key : kRequiredFields) {
        if (!request.hasQuery(key)) {
            return std::string("The alert needs ") + key;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> positiveId(const Request& request, const char* key) {
    auto id = QueryValues::integer(request, key);
    // Zero and negative numbers give none, so the cast to an unsigned id cannot wrap.
    return id && *id > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*id)) : std::nullopt;
}

Reply alertNotFound() {
    return Envelope::reply(Envelope::notFound, "Alert not found");
}

constexpr double kAlertHistoryHour = 3600.0;

// Holds pointers into the account's alerts and the spot catalog, so it must not outlive a change
// to the alert list. The handlers use it up within the callback that made it.
struct SentAlertMessage {
    double time;
    const AlertRule* alert;
    const SpotRecord* spot;
};

// The messages the account's alerts sent over the last history hours, in
// alert order: one per frequency window while an alert keeps firing, judged
// on the weather at each whole hour.
std::vector<SentAlertMessage> sentAlertMessages(const Account& account, const SpotCatalog& spots,
                                                double now) {
    // Rounding down to the whole hour makes requests within the same hour judge the same instants.
    const double hourNow = std::floor(now / kAlertHistoryHour) * kAlertHistoryHour;
    std::vector<SentAlertMessage> sent;
    for (const AlertRule& alert : account.alerts) {
        const SpotRecord* spot = spots.find(alert.spotId);
        if (!spot) {
            continue;
        }
        // Lies so far in the past that the first hour at which the alert fires passes the interval
        // test.
        double lastSent = -1e300;
        // Runs from the oldest hour to the current one, both included, because each decision
        // depends on the message sent before it. With a frequency of 120 minutes and an alert
        // firing at 10, 11 and 12 o'clock, messages go out at 10 and 12. Frequencies of 30 and 60
        // both give at most one an hour, as only whole hours are looked at.
        for (int hour = AlertService::kHistoryHours; hour >= 0; --hour) {
            const double time = hourNow - hour * kAlertHistoryHour;
            if (time - lastSent >= alert.frequencyMinutes * 60.0 &&
                AlertCheck::isFiring(alert, *spot, time)) {
                sent.push_back({time, &alert, spot});
                lastSent = time;
            }
        }
    }
    return sent;
}

} // namespace

AlertService::AlertService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts)
    : SignedInService(kAlertServiceName, std::move(spots), std::move(accounts)) {}

AlertService::~AlertService() = default;

void AlertService::registerRoutes(Server& server) {
    route(server, "getAlerts", &AlertService::getAlerts);
    route(server, "addAlert", &AlertService::addAlert);
    route(server, "updateAlert", &AlertService::updateAlert);
    route(server, "deleteAlert", &AlertService::deleteAlert);
    route(server, "changeAlertStatus", &AlertService::changeAlertStatus);
    route(server, "getAlertDevices", &AlertService::getAlertDevices);
    route(server, "getAlertHistory", &AlertService::getAlertHistory);
    route(server, "registerIPhoneToken", &AlertService::registerIPhoneToken);
    route(server, "unregisterIPhoneToken", &AlertService::unregisterIPhoneToken);
}

nlohmann::json AlertService::alertJson(const AlertRule& alert, double now) const {
    // An alert whose spot is not in the catalog is still listed, with a blank name and as not
    // active. Thresholds are rounded to whole miles an hour for the answer, while the stored
    // values keep their fractions.
    const SpotRecord* spot = spots().find(alert.spotId);
    return {{"id", alert.id},
            {"spot_id", alert.spotId},
            {"spot_name", spot ? spot->name : std::string()},
            {"profile_id", alert.profileId},
            {"active", spot != nullptr && AlertCheck::isFiring(alert, *spot, now)},
            {"enabled", alert.enabled},
            {"model_ids", alert.modelIds},
            {"is_extended_fx", alert.extendedForecast},
            {"min_threshold", std::lround(alert.minimumMph)},
            {"max_threshold", alert.maximumMph ? std::lround(*alert.maximumMph) : 0L},
            {"trigger", alert.averageTrigger ? "Average" : "Gust"},
            {"directions", alert.directions},
            {"frequency", alert.frequencyMinutes},
            {"days", alert.days},
            {"start_time", alert.startTime},
            {"end_time", alert.endTime},
            {"alert_devices", alert.devices}};
}

Reply AlertService::getAlerts(const Request& request) {
    auto deviceTypes = QueryValues::integers(request.queryValue("device_type_ids"));
    // One instant serves the whole list, so that its alerts are judged on the same moment.
    double now = fnd::Clock::now();
    return onAccount(request, [&](Account& account) {
        // A malformed list is refused only inside the callback, so any refusal that onAccount
        // makes by itself comes first. The handlers that take an alert or spot id do the same.
        if (!deviceTypes) {
            return Envelope::reply(Envelope::invalidParameter, "device_type_ids must be numbers");
        }
        std::vector<int> types(deviceTypes->begin(), deviceTypes->end());
        nlohmann::json alerts = nlohmann::json::array();
        for (const AlertRule& alert : account.alerts) {
            if (AlertCheck::reachesDeviceType(alert, account, types)) {
                alerts.push_back(alertJson(alert, now));
            }
        }
        return Envelope::reply(Envelope::success, kSuccessMessage, {{"alerts", std::move(alerts)}});
    });
}

Reply AlertService::addAlert(const Request& request) {
    // A request that names an alert is handled as a change to it, and so needs none of the
    // required fields.
    if (request.hasQuery("alert_id")) {
        return updateAlert(request);
    }
    auto spotId = positiveId(request, "spot_id");
    return onAccount(request, [&](Account& account) {
        if (!spotId) {
            return Envelope::reply(Envelope::invalidParameter, "spot_id must name a spot");
        }
        if (!spots().find(*spotId)) {
            return Envelope::reply(Envelope::notFound, "Spot not found");
        }
        const Profile* profile = requestedProfile(request, account);
        if (!profile) {
            return Envelope::reply(Envelope::notFound, "Profile not found");
        }
        if (FormError error = missingField(request)) {
            return Envelope::reply(Envelope::invalidParameter, *error);
        }
        AlertRule alert;
        alert.spotId = *spotId;
        alert.profileId = profile->id;
        if (FormError error = applyForm(request, alert)) {
            return Envelope::reply(Envelope::invalidParameter, *error);
        }
        // An id is drawn only after the form has been accepted. newId is the one store call that
        // AccountStore allows from a change running under its lock.
        alert.id = accounts().newId();
        account.alerts.push_back(alert);
        return Envelope::reply(Envelope::success, kSuccessMessage, {{"alert_id", alert.id}});
    });
}

Reply AlertService::updateAlert(const Request& request) {
    auto alertId = positiveId(request, "alert_id");
    return onAccount(request, [&](Account& account) {
        AlertRule* stored = alertId ? account.alert(*alertId) : nullptr;
        if (!stored) {
            return alertNotFound();
        }
        // The form is applied to a copy, so a request with one bad field among good ones leaves
        // the stored alert as it was.
        AlertRule changed = *stored;
        if (FormError error = applyForm(request, changed)) {
            return Envelope::reply(Envelope::invalidParameter, *error);
        }
        *stored = changed;
        return Envelope::reply(Envelope::success, kSuccessMessage, {{"alert_id", changed.id}});
    });
}

Reply AlertService::deleteAlert(const Request& request) {
    auto alertId = positiveId(request, "alert_id");
    return onAccount(request, [&](Account& account) {
        // The id is looked up first because the removal below would pass over an unknown one
        // without a word.
        if (!alertId || !account.alert(*alertId)) {
            return alertNotFound();
        }
        account.alerts.erase(std::remove_if(account.alerts.begin(), account.alerts.end(),
                                            [&](const AlertRule& alert) { return alert.id == *alertId; }),
                             account.alerts.end());
        return Envelope::reply(Envelope::success, kSuccessMessage);
    });
}

Reply AlertService::changeAlertStatus(const Request& request) {
    auto alertId = positiveId(request, "alert_id");
    auto enabled = QueryValues::flag(request.queryValue("enabled"));
    return onAccount(request, [&](Account& account) {
        AlertRule* alert = alertId ? account.alert(*alertId) : nullptr;
        // When both the alert and the flag are wrong, the missing alert is what the client hears
        // about.
        if (!alert) {
            return alertNotFound();
        }
        if (!enabled) {
            return Envelope::reply(Envelope::invalidParameter, "enabled must be \"true\" or \"false\"");
        }
        alert->enabled = *enabled;
        return Envelope::reply(Envelope::success, kSuccessMessage);
    });
}

Reply AlertService::getAlertDevices(const Request& request) {
    const double now = fnd::Clock::now();
    return onAccount(request, [&](Account& account) {
        // Worked out once for the account and then counted for each device. A message whose alert
        // names two devices counts for both, and the sum goes only into the answer, not into the
        // stored count.
        const auto sent = sentAlertMessages(account, spots(), now);
        nlohmann::json devices = nlohmann::json::array();
        for (const AlertDevice& device : account.devices) {
            // The seeded count stands for older messages; the alerts add
            // those they sent to the device recently.
            const auto recent = std::count_if(sent.begin(), sent.end(), [&](const SentAlertMessage& message) {
                const auto& targets = message.alert->devices;
                return std::find(targets.begin(), targets.end(), device.id) != targets.end();
            });
            devices.push_back({{"id", device.id},
                               {"alert_device_id", device.id},
                               {"type", device.type},
                               {"type_id", device.typeId},
                               {"name", device.name},
                               {"address", device.address},
                               {"alerts_enabled", device.alertsEnabled},
                               {"max_message_count", device.maxMessageCount},
                               {"message_count", device.messageCount + static_cast<int>(recent)}});
        }
        return Envelope::reply(Envelope::success, kSuccessMessage, {{"alert_devices", std::move(devices)}});
    });
}

Reply AlertService::getAlertHistory(const Request& request) {
    const double now = fnd::Clock::now();
    return onAccount(request, [&](Account& account) {
        auto sent = sentAlertMessages(account, spots(), now);
        // The messages arrive grouped by alert, oldest first. The stable sort puts the newest
        // first and keeps the alert order within an hour. It has to come before the cut below, so
        // that the oldest messages are the ones dropped.
        std::stable_sort(sent.begin(), sent.end(), [](const SentAlertMessage& a, const SentAlertMessage& b) {
            return a.time > b.time;
        });
        if (sent.size() > kHistoryLimit) {
            sent.resize(kHistoryLimit);
        }
        nlohmann::json records = nlohmann::json::array();
        for (const SentAlertMessage& entry : sent) {
            // Each record shows the time at its own spot, by the same offset from the longitude
            // that isFiring uses for the day and the window.
            const int offset = GeoMath::utcOffsetHours(entry.spot->longitude());
            records.push_back({{"alert_id", entry.alert->id},
                               {"fav_spot_id", 0},
                               {"is_fx_alert", false},
                               {"name", entry.spot->name},
                               {"spot_id", entry.spot->id},
                               {"time_sent", TimeText::local(entry.time, offset)},
                               {"timezone", TimeText::zoneName(offset)},
                               {"timezone_short", TimeText::zoneAbbreviation(offset)}});
        }
        return Envelope::reply(Envelope::success, kSuccessMessage, {{"alert_records", std::move(records)}});
    });
}

Reply AlertService::registerIPhoneToken(const Request& request) {
    const std::string pushToken = request.queryValue("iphone_token");
    const std::string unitWord = request.queryValue("units_wind");
    // An empty token cannot be stored as an address, because a device with an empty address counts
    // as free for the next phone.
    if (pushToken.empty()) {
        return Envelope::reply(Envelope::invalidParameter, "iphone_token is missing");
    }
    if (!Units::isWindWord(unitWord)) {
        return Envelope::reply(Envelope::invalidParameter, "units_wind must be kph, kts, mps or mph");
    }
    return onAccount(request, [&](Account& account) {
        // The search has three steps. A device that already holds this token is taken first, so
        // registering again adds no second entry. Next comes one without an address, such as an
        // entry that unregisterIPhoneToken cleared, which keeps its id and with it the alerts that
        // name it. Only then is a new device added.
        AlertDevice* device = account.deviceWithAddress(pushToken);
        if (!device) {
            device = account.deviceWithAddress("");
        }
        if (!device) {
            AlertDevice added;
            added.id = accounts().newId();
            added.name = "Phone";
            added.maxMessageCount = kRegisteredPhoneMessageLimit;
            account.devices.push_back(std::move(added));
            // Taken after push_back, which may move the elements of the vector and leave earlier
            // pointers to them dangling.
            device = &account.devices.back();
        }
        device->address = pushToken;
        device->windUnits = unitWord;
        return Envelope::reply(Envelope::success, kSuccessMessage);
    });
}

Reply AlertService::unregisterIPhoneToken(const Request& request) {
    const std::string pushToken = request.queryValue("iphone_token");
    if (pushToken.empty()) {
        return Envelope::reply(Envelope::invalidParameter, "iphone_token is missing");
    }
    // A guest has no account and so no device to clear, and the request counts as done. The store
    // is asked before onAccount because AccountStore forbids this call from a change that runs
    // under its lock.
    if (accounts().access(request.queryValue("tl_token")) == AccountStore::Access::guest) {
        return Envelope::reply(Envelope::success, kSuccessMessage);
    }
    return onAccount(request, [&](Account& account) {
        // Only the address goes. The entry and its id stay, so alerts that name the device still
        // find it and a later registration can take it over. A token that no device holds is a
        // success as well, which lets a client repeat the request.
        if (AlertDevice* device = account.deviceWithAddress(pushToken)) {
            device->address.clear();
        }
        return Envelope::reply(Envelope::success, kSuccessMessage);
    });
}

} // namespace standin
