#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The HTML page of one meteorologists' forecast, loaded without a base
// address: jQuery, jQuery Mobile and the daily-briefing script from the web
// host, the page's style, and a script that hands the briefing script the
// forecast reply once jQuery Mobile has set the page up, so that the page
// needs no second request.
//
// Everything from outside (the API key, the session token, the reply) goes
// in as a JavaScript literal that cannot end the script element: the reply
// is parsed and written out again rather than pasted, and "<" (so "</" too),
// U+2028 and U+2029 are escaped inside strings. The ids are whole numbers.
class OperationalForecastDocument {
public:
    struct Inputs {
        std::string apiKey;
        std::string token;
        std::int64_t forecastId = 0;
        std::string sampleForecastImageAddress;
        // The raw text of the forecast reply (a JSON object).
        std::string replyText;
    };

    // The whole document, in the order: head with the libraries and the
    // briefing script, the style, the options script, the body's empty
    // "dailyBriefing" division.
    static std::string html(const Inputs& inputs);
    // The same document with the key and the token replaced by
    // "(redacted)", for the console.
    static std::string redactedHtml(const Inputs& inputs);

    // `text` (UTF-8) as a double-quoted JavaScript string literal.
    static std::string javaScriptString(std::string_view text);
    // The JSON text parsed and written as a JavaScript literal with the same
    // escaping; "null" when it is not JSON.
    static std::string javaScriptValue(std::string_view jsonText);

    // The style element's content.
    static const char* style();

    // On the web host (fnd::AppConfig::webHost()).
    static std::string jQueryAddress();
    static std::string jQueryMobileScriptAddress();
    static std::string jQueryMobileStyleAddress();
    static std::string dailyBriefingScriptAddress();
    // "forecastsample.jpg" on the image host (fnd::AppConfig::imageHost()).
    static std::string sampleForecastImageAddress();

    static constexpr const char* kBriefingElementId = "dailyBriefing";
    static constexpr const char* kDailyBriefingScriptPath = "App_Common/JS/jweather/TLDailyBriefing.js";
};
