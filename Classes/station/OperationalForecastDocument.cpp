/*
 * Builds the forecast page as one string, from the doctype to the closing tag. Both public page
 * builders go through forecastDocument and differ in the key and token they hand it, so the logged
 * page cannot drift from the loaded one. Text from outside passes through javaScriptString or
 * javaScriptValue, which serialize with nlohmann::json and then run forecastScriptSafe over the
 * result; script and style addresses are HTML-escaped instead, since they land in attributes.
 */
#include "Classes/station/OperationalForecastDocument.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/AppConfig.h"
#include "platform/foundation/HtmlEscape.h"

namespace {

constexpr const char* kForecastPageStyle =
    "h1 {font-size:24px;} h2 {font-size:18px;} #dailyBriefing { padding: 0 5px; } .fxTable { "
    "border-collapse: collapse; } .fxTable td.fxSpeed, .fxTable td.fxDir {border-left: 1px solid black; "
    "border-right: 1px solid black;} .fxTable tr.fxSpot td {border-bottom: 1px solid black;} .fxTable "
    "tr.fxSpot td {padding-top: 10px;}  .fxTable tr.fxSpot td.fxSpot{font-weight: bold} .fxTable td.fxDir, "
    ".fxTable td.fxSpeed {text-align: center;} .fxTable td.fxDir {border-bottom: 1px solid black;} .fxTable "
    "{ "
    "width:100% }";
constexpr const char* kForecastRedacted = "(redacted)";

// JSON text made safe inside a script element. The characters replaced can
// only occur inside JSON strings, where the escapes mean the same.
std::string forecastScriptSafe(const std::string& json) {
    std::string safe;
    safe.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            safe += "\\u003c";
        } else if (c == '>') {
            safe += "\\u003e";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            // U+2028 and U+2029 are the UTF-8 bytes E2 80 A8 and E2 80 A9; the bounds check before
            // the look-ahead leaves a cut-off sequence at the end to be copied as it is.
            safe += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // Two bytes skipped here and one by the loop make up the three-byte character.
            i += 2;
        } else {
            safe += c;
        }
    }
    return safe;
}

std::string forecastWebHostAddress(std::string_view path) {
    // Host and path are joined as they stand, and the paths used here have no leading slash, so
    // the configured host must end in one.
    return fnd::AppConfig::webHost() + std::string(path);
}

std::string forecastDocument(const OperationalForecastDocument::Inputs& inputs, const std::string& apiKey,
                             const std::string& token) {
    using Document = OperationalForecastDocument;
    std::string html = "<!DOCTYPE html><html><head>";
    html += "<link rel=\"stylesheet\" href=\"" +
            fnd::HtmlEscape::escape(Document::jQueryMobileStyleAddress()) + "\" />";
    // jQuery has to come before jQuery Mobile, which extends it, and both before the inline script
    // that uses $.
    html += "<script src=\"" + fnd::HtmlEscape::escape(Document::jQueryAddress()) + "\"></script>";
    html +=
        "<script src=\"" + fnd::HtmlEscape::escape(Document::jQueryMobileScriptAddress()) + "\"></script>";
    html += "<script type=\"text/javascript\" src=\"" +
            fnd::HtmlEscape::escape(Document::dailyBriefingScriptAddress()) + "\"></script>";
    html += "<style type=\"text/css\">";
    html += Document::style();
    html += "</style>";
    // jQuery Mobile announces each page it has set up; the briefing is drawn
    // into the one page then.
    html += "<script type=\"text/javascript\">$(document).on(\"pageinit\", function () {";
    html += "var options = {";
    html += "\"apiKey\": " + Document::javaScriptString(apiKey) + ", ";
    html += "\"token\": " + Document::javaScriptString(token) + ", ";
    html += "\"forecastId\": " + std::to_string(inputs.forecastId) + ", ";
    html +=
        "\"sampleForecastImgUrl\": " + Document::javaScriptString(inputs.sampleForecastImageAddress) + ", ";
    html += "\"multipleDailyDisplay\": \"list\"};";
    // A reply that is not JSON becomes null, so the statement stays valid JavaScript and the
    // script still reaches the constructor call.
    html += "options.data = " + Document::javaScriptValue(inputs.replyText) + ";";
    html += "new TLDailyBriefing(" + Document::javaScriptString(Document::kBriefingElementId) + ", options);";
    html += "});</script>";
    html += "</head><body><div id=\"";
    html += Document::kBriefingElementId;
    html += "\"></div></body></html>";
    return html;
}

} // namespace

std::string OperationalForecastDocument::html(const Inputs& inputs) {
    return forecastDocument(inputs, inputs.apiKey, inputs.token);
}

std::string OperationalForecastDocument::redactedHtml(const Inputs& inputs) {
    return forecastDocument(inputs, kForecastRedacted, kForecastRedacted);
}

std::string OperationalForecastDocument::javaScriptString(std::string_view text) {
    // Non-ASCII text stays as UTF-8 (the false argument), which is why the separators are still
    // there to be escaped afterwards; invalid UTF-8 becomes U+FFFD instead of throwing.
    return forecastScriptSafe(
        nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string OperationalForecastDocument::javaScriptValue(std::string_view jsonText) {
    // With exceptions off, bad input comes back as a discarded value rather than a parse_error.
    const nlohmann::json value = nlohmann::json::parse(std::string(jsonText), nullptr, false);
    if (value.is_discarded()) {
        return "null";
    }
    return forecastScriptSafe(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

const char* OperationalForecastDocument::style() {
    return kForecastPageStyle;
}

std::string OperationalForecastDocument::jQueryAddress() {
    return forecastWebHostAddress("javascript/jquery/jquery.min.js");
}

std::string OperationalForecastDocument::jQueryMobileScriptAddress() {
    return forecastWebHostAddress("javascript/jquery-mobile/jquery.mobile.min.js");
}

std::string OperationalForecastDocument::jQueryMobileStyleAddress() {
    return forecastWebHostAddress("javascript/jquery-mobile/jquery.mobile.min.css");
}

std::string OperationalForecastDocument::dailyBriefingScriptAddress() {
    return forecastWebHostAddress(kDailyBriefingScriptPath);
}

std::string OperationalForecastDocument::sampleForecastImageAddress() {
    std::string host = fnd::AppConfig::imageHost();
    // A host with or without a final slash gives one slash before the path; an empty host gives
    // the bare relative path.
    if (!host.empty() && host.back() != '/') {
        host += '/';
    }
    return host + "images/forecastsample.jpg";
}
