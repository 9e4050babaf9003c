/*
 * Downloads a JSON configuration document and copies its known values into the application's
 * settings. getAnoConfig fetches on a background queue and hands a successful reply to fetchedData
 * on the main loop. That method parses it and walks the tables below, each row of which pairs a
 * document key with a settings key and an accepted kind of value. A value of the wrong kind is
 * skipped on its own, whereas a group that is not an object ends the copying.
 */
#include "Classes/AnemometerSDK/TLConfig.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <memory>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/net/HttpClient.h"

namespace {

constexpr const char* kConfigDocumentName = "anemometer_config.json";
constexpr const char* kConfigHostKey = "config_host";
// Used when the HTTP client's default timeout is zero or negative.
constexpr double kConfigFallbackTimeoutSeconds = 30.0;

// The kind decides which JSON types are accepted; WholeNumber also changes how the value is
// stored.
enum class ConfigValueKind { Link, WholeNumber, Number, NumberOrText, Text, Flag };

// To take over a further value of a group, add a row to its table and raise the array size; the
// copying code needs no change.
struct ConfigSetting {
    const char* documentKey;
    const char* settingKey;
    ConfigValueKind kind;
};

constexpr std::array<ConfigSetting, 5> kConfigLinks{{
    {"getWindMeter", "tl_get_wind_meter", ConfigValueKind::Link},
    {"premiumPartners", "tl_premium_partners", ConfigValueKind::Link},
    {"developerInquiry", "tl_developer_inquiry", ConfigValueKind::Link},
    {"becomeRetailer", "tl_get_become_retailer", ConfigValueKind::Link},
    {"support", "tl_support_url", ConfigValueKind::Link},
}};

constexpr std::array<ConfigSetting, 6> kConfigCalibration{{
    {"version", "tl_cal_version", ConfigValueKind::WholeNumber},
    {"type", "tl_cal_type", ConfigValueKind::NumberOrText},
    {"a", "tl_cal_a", ConfigValueKind::Number},
    {"b", "tl_cal_b", ConfigValueKind::Number},
    {"c", "tl_cal_c", ConfigValueKind::Number},
    {"d", "tl_cal_d", ConfigValueKind::Number},
}};

constexpr std::array<ConfigSetting, 3> kConfigTexts{{
    {"notConnectedLine1", "tl_text_not_connected_line1", ConfigValueKind::Text},
    {"notConnectedLine2", "tl_text_not_connected_line2", ConfigValueKind::Text},
    {"notConnectedLine3", "tl_text_not_connected_line3", ConfigValueKind::Text},
}};

// Stands apart from the tables because it is read from the top level of the document, not from a
// group.
constexpr ConfigSetting kConfigDebugMode{"debug_mode", "tl_ano_debug_mode", ConfigValueKind::Flag};

// The screens open these links outside the application: only web addresses
// with a host, never a script, a file or another application's scheme.
bool isConfigWebLink(const std::string& text) {
    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) {
        return false;
    }
    std::string scheme = text.substr(0, schemeEnd);
    // Schemes are case-insensitive, so "HTTPS" is lowered to "https" before the comparison. Only
    // the copy is changed; the stored link keeps its spelling.
    for (char& c : scheme) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    const auto hostStart = schemeEnd + 3;
    const auto hostEnd = text.find_first_of("/?#", hostStart);
    const bool hasHost = (hostEnd == std::string::npos ? text.size() : hostEnd) > hostStart;
    const bool hasBlank = text.find_first_of(" \t\r\n") != std::string::npos;
    return (scheme == "http" || scheme == "https") && hasHost && !hasBlank;
}

bool hasConfigKind(const fnd::Value& value, ConfigValueKind kind) {
    switch (kind) {
    case ConfigValueKind::Link:
        return value.is_string() && isConfigWebLink(value.get_ref<const std::string&>());
    case ConfigValueKind::WholeNumber:
        // JSON writers may emit a whole number as 3.0, which is accepted here; 3.5 is not, since
        // cutting off its fraction changes it.
        return value.is_number_integer() ||
               (value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>());
    case ConfigValueKind::Number:
        return value.is_number();
    case ConfigValueKind::NumberOrText:
        return value.is_number() || value.is_string();
    case ConfigValueKind::Text:
        return value.is_string();
    case ConfigValueKind::Flag:
        // Numbers are accepted beside true and false, so a document may also give the flag as 0 or
        // 1.
        return value.is_boolean() || value.is_number();
    }
    return false;
}

void copyConfigSetting(fnd::SettingsSuite& settings, const fnd::Value& group, const ConfigSetting& setting) {
    const fnd::Value* value = fnd::member(group, setting.documentKey);
    // A key that is missing or null deletes the stored setting, which lets the document withdraw a
    // value. A value of the wrong kind, by contrast, leaves the old one in place.
    if (value == nullptr || value->is_null()) {
        settings.removeObjectForKey(setting.settingKey);
        return;
    }
    if (!hasConfigKind(*value, setting.kind)) {
        fnd::Log::warning(fnd::format("config: %s is not what it should be (%@); %s left as it was",
                                      setting.documentKey, *value, setting.settingKey));
        return;
    }
    if (setting.kind == ConfigValueKind::WholeNumber) {
        // Normalises the accepted float form, so 3.0 is stored as the integer 3.
        settings.setObject(setting.settingKey, fnd::integerValue(*value));
    } else {
        settings.setObject(setting.settingKey, *value);
    }
}

// False when the group is there but is not an object.
template <std::size_t N>
bool copyConfigGroup(fnd::SettingsSuite& settings, const fnd::Value* group, const char* name,
                     const std::array<ConfigSetting, N>& table) {
    // An absent group leaves its stored settings alone, but a present one is taken as complete: an
    // empty "urls" object removes all five links.
    if (group == nullptr) {
        return true;
    }
    if (!group->is_object()) {
        fnd::Log::error(fnd::format("error downloading config: \"%s\" is not an object", name));
        return false;
    }
    for (const auto& setting : table) {
        copyConfigSetting(settings, *group, setting);
    }
    return true;
}

} // namespace

std::string TLConfig::configAddress() {
    std::string host = fnd::AppConfig::text(kConfigHostKey);
    // A configured host takes precedence; the server's base address is just the fallback.
    if (host.empty()) {
        host = fnd::AppConfig::serverBaseAddress();
    }
    // Adds the slash before the document name where the host lacks one. If both sources are empty,
    // the result is the bare document name.
    if (!host.empty() && host.back() != '/') {
        host += '/';
    }
    return host + kConfigDocumentName;
}

void TLConfig::getAnoConfig() {
    // The request blocks its thread, so it runs off the main one; getAnoConfig itself returns
    // without waiting for the outcome.
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default).async([] {
        const double configured = net::HttpClient::defaultTimeoutSeconds();
        const auto result = net::HttpClient::get(configAddress(),
                                                 configured > 0 ? configured : kConfigFallbackTimeoutSeconds);
        // Has to come before the status check: without a reply there is an error to describe but
        // no meaningful status.
        if (!result.receivedReply()) {
            fnd::Log::warning("config: no configuration document: " + result.error->description());
            return;
        }
        // Integer division keeps the hundreds: 200 and 204 give 2 and pass, 304 gives 3 and is
        // refused. Stored settings then stay as they are.
        if (result.statusCode / 100 != 2) {
            fnd::Log::warning(fnd::format("config: no configuration document: HTTP %d", result.statusCode));
            return;
        }
        // The block borrows result by reference, which works because this thread waits until
        // fetchedData has finished. A call that did not wait would need its own copy of the body.
        fnd::MainLoop::main().performOnMainAndWait([&result] { fetchedData(result.body); });
    });
}

void TLConfig::fetchedData(std::string_view data) {
    std::string reason;
    const auto document = fnd::parseJson(data, &reason);
    if (!document) {
        fnd::Log::warning("config: the configuration document is not JSON: " + reason);
        return;
    }
    if (!document->is_object()) {
        fnd::Log::error("error downloading config: the document is not an object");
        return;
    }
    // The pointers refer into document, so they must not outlive it. A null pointer means that the
    // key is absent.
    const fnd::Value* urls = fnd::member(*document, "urls");
    const fnd::Value* calibration = fnd::member(*document, "calibration");
    const fnd::Value* text = fnd::member(*document, "text");
    const fnd::Value* debugMode = fnd::member(*document, kConfigDebugMode.documentKey);

    const auto settings = KRAPI::userDefaults();
    // The && chain stops at the first broken group. If "calibration" is not an object, the links
    // are already stored, while the texts and the debug flag are not touched.
    const bool complete = copyConfigGroup(*settings, urls, "urls", kConfigLinks) &&
                          copyConfigGroup(*settings, calibration, "calibration", kConfigCalibration) &&
                          copyConfigGroup(*settings, text, "text", kConfigTexts);
    // Being absent is treated differently from the group values: no debug_mode key keeps the
    // stored flag, whereas an explicit null removes it.
    if (complete && debugMode != nullptr) {
        copyConfigSetting(*settings, *document, kConfigDebugMode);
    }
    // What was stored before a broken group stays, on disk as well.
    settings->synchronize();
    if (complete) {
        fnd::Log::info(fnd::format("calibration: %@", calibration));
        fnd::Log::info(fnd::format("urls: %@", urls));
        fnd::Log::info(fnd::format("text: %@", text));
        fnd::Log::info(fnd::format("debug_mode: %@", debugMode));
    }
}
