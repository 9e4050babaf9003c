/*
 * Turns single script lines and small scripts into steps and compares the fields of each step, or
 * the wording of each error, with tables of expected values. The parser returns steps and errors
 * side by side, so a wrong line does not hide the good ones around it. A step keeps the number and
 * the text of its line, which lets later failures point back at the script. Ranges, patterns and
 * JSON are checked while parsing, before a step has run.
 */
#include <gtest/gtest.h>

#include "app/ScriptParser.h"

namespace script_parser_test {

using host::ScriptParser;
using host::ScriptStep;
using Kind = ScriptStep::Kind;
using Target = ScriptStep::Target;

// One accepted line with the fields it must produce. Fields that a step has no use for are listed
// with their defaults, so a value that lands in the wrong field is noticed too: "tap at 160 284.5"
// fills the point, "advance 61" fills the seconds. Steps without a target, such as back, carry
// Target::Text.
struct GoodLine {
    const char* line;
    Kind kind;
    Target target;
    std::string text;
    gfx::Point point;
    // Empty when the line gives no time, which is not the same as 0: "advance 0" yields 0, while
    // "wait Velmora" yields nothing and leaves the limit to the runner's settings.
    std::optional<double> seconds;
};

TEST(ScriptParserTest, ReadsEveryStepInItsForms) {
    // Some rows differ by their quotes alone. A bare label, button or at after the step's name
    // selects the target, while the same word in quotes is text to look for: "tap button Search"
    // targets a button, but tap "button" looks for the text button. Double quotes decode escapes
    // such as \n and \", whereas single quotes keep backslashes, so a pattern like \d+ is written
    // without doubling them. A # after the arguments starts a comment, and the carriage return
    // that ends "activate\r" is dropped.
    const GoodLine cases[] = {
        {"wait Velmora", Kind::Wait, Target::Text, "Velmora", {}, std::nullopt},
        {"  wait \"Side menu\" 2.5  # the menu", Kind::Wait, Target::Text, "Side menu", {}, 2.5},
        {"wait label 'Search field' 30", Kind::Wait, Target::AccessibilityLabel, "Search field", {}, 30},
        {"wait \"label\"", Kind::Wait, Target::Text, "label", {}, std::nullopt},
        {"tap Home", Kind::Tap, Target::Text, "Home", {}, std::nullopt},
        {"tap label Menu", Kind::Tap, Target::AccessibilityLabel, "Menu", {}, std::nullopt},
        {"tap at 160 284.5", Kind::Tap, Target::Point, "", {160, 284.5}, std::nullopt},
        {"tap button Search", Kind::Tap, Target::Button, "Search", {}, std::nullopt},
        {"tap \"button\"", Kind::Tap, Target::Text, "button", {}, std::nullopt},
        {"tap \"at\"", Kind::Tap, Target::Text, "at", {}, std::nullopt},
        {R"(type "Lake \"Garda\"\n")", Kind::Type, Target::Text, "Lake \"Garda\"\n", {}, std::nullopt},
        {"type ''", Kind::Type, Target::Text, "", {}, std::nullopt},
        {R"(wait "Note.\r\n\tEnd")", Kind::Wait, Target::Text, "Note.\r\n\tEnd", {}, std::nullopt},
        {R"(expect-match '\d+ [A-Z][a-z]{2} \d+:\d\d[ap]m')",
         Kind::ExpectMatch,
         Target::Text,
         R"(\d+ [A-Z][a-z]{2} \d+:\d\d[ap]m)",
         {},
         std::nullopt},
        {R"(expect-no-match '.*\(\+3 hrs\)')", Kind::ExpectNoMatch, Target::Text, R"(.*\(\+3 hrs\))", {},
         std::nullopt},
        {R"(tap-match '.*\(\+3 hrs\)')", Kind::TapMatch, Target::Text, R"(.*\(\+3 hrs\))", {}, std::nullopt},
        {"scroll 0 -120", Kind::Scroll, Target::Text, "", {0, -120}, std::nullopt},
        {"back", Kind::Back, Target::Text, "", {}, std::nullopt},
        {"open-url velmora:map/37.8/-122.45/10/obs",
         Kind::OpenUrl,
         Target::Text,
         "velmora:map/37.8/-122.45/10/obs",
         {},
         std::nullopt},
        {"advance 61", Kind::Advance, Target::Text, "", {}, 61},
        {"advance 0", Kind::Advance, Target::Text, "", {}, 0},
        {"settle", Kind::Settle, Target::Text, "", {}, std::nullopt},
        {"settle 5", Kind::Settle, Target::Text, "", {}, 5},
        {"screenshot \"out dir/01 map.png\"",
         Kind::Screenshot,
         Target::Text,
         "out dir/01 map.png",
         {},
         std::nullopt},
        {"resign", Kind::Resign, Target::Text, "", {}, std::nullopt},
        {"activate\r", Kind::Activate, Target::Text, "", {}, std::nullopt},
        {"dump", Kind::Dump, Target::Text, "", {}, std::nullopt},
        {"expect Home", Kind::Expect, Target::Text, "Home", {}, std::nullopt},
        {"expect label menu_button", Kind::Expect, Target::AccessibilityLabel, "menu_button", {}, std::nullopt},
        {"expect-no 'No results for search'", Kind::ExpectNo, Target::Text, "No results for search", {},
         std::nullopt},
        {"wait-no \"Add Wind\" 10", Kind::WaitNo, Target::Text, "Add Wind", {}, 10.0},
        {"slide label Frames 0.5", Kind::Slide, Target::AccessibilityLabel, "Frames", {}, std::nullopt},
        {"alert-button \"Sign In\"", Kind::AlertButton, Target::Text, "Sign In", {}, std::nullopt},
        {"check-layout", Kind::CheckLayout, Target::Text, "", {}, std::nullopt},
        {"expect-map-type Satellite", Kind::ExpectMapType, Target::Text, "Satellite", {}, std::nullopt},
        {"expect-overlay sea_temperature", Kind::ExpectOverlay, Target::Text, "sea_temperature", {},
         std::nullopt},
        {"expect-no-overlay 'nautical charts'", Kind::ExpectNoOverlay, Target::Text, "nautical charts", {},
         std::nullopt},
        {"expect-overlay-covers forecast_picture", Kind::ExpectOverlayCovers, Target::Text, "forecast_picture",
         {}, std::nullopt},
        {"remember label radar_time", Kind::Remember, Target::AccessibilityLabel, "radar_time", {}, std::nullopt},
        {"expect-changed label 'radar time'", Kind::ExpectChanged, Target::AccessibilityLabel, "radar time", {},
         std::nullopt},
        {"expect-unchanged label radar_time", Kind::ExpectUnchanged, Target::AccessibilityLabel, "radar_time", {},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The line is passed without a newline, as the last line of a script may be.
        const auto script = ScriptParser::parse(c.line);
        // The message after << is evaluated only when the assertion fails, so front() is not
        // called on an empty error list.
        ASSERT_TRUE(script.ok()) << script.errors.front();
        // The step is taken by index below, so a wrong count has to end the test here.
        ASSERT_EQ(script.steps.size(), 1u);
        const ScriptStep& step = script.steps[0];
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.target, c.target);
        EXPECT_EQ(step.text, c.text);
        EXPECT_EQ(step.point.x, c.point.x);
        EXPECT_EQ(step.point.y, c.point.y);
        // This compares optionals, so a missing time and a time of 0 count as different.
        EXPECT_EQ(step.seconds, c.seconds);
        // Lines are counted from 1.
        EXPECT_EQ(step.line, 1);
    }
}

TEST(ScriptParserTest, ReadsTheNumbersOfFingerMapAndDeviceSteps) {
    // The numbers form one flat list whose meaning depends on the kind. On and landscape become 1,
    // off and portrait become 0, "pick-time 23:59" gives {23, 59}, and a pick without a wheel gets
    // wheel 0. Positions go to the points instead: "pinch 160 284 2.5" splits into the point {160,
    // 284} and the number 2.5. "expect-no-request" has no kind of its own; it is an ExpectRequest
    // with the count 0, whereas an "expect-request" without a count leaves the list empty. Code
    // that reads this kind must therefore tell an empty list from {0}.
    const struct {
        const char* line;
        Kind kind;
        gfx::Point point;
        gfx::Point endPoint;
        std::vector<double> numbers;
    } cases[] = {
        {"expect-map 37.8 -122.45 10 0.05", Kind::ExpectMap, {}, {}, {37.8, -122.45, 10, 0.05}},
        {"drag 160 300 60 300", Kind::Drag, {160, 300}, {60, 300}, {}},
        {"pinch 160 284 2.5", Kind::Pinch, {160, 284}, {}, {2.5}},
        {"rotate landscape", Kind::Rotate, {}, {}, {1}},
        {"rotate portrait", Kind::Rotate, {}, {}, {0}},
        {"slide 0.25", Kind::Slide, {}, {}, {0.25}},
        {"location 37.77493 -122.41942", Kind::Location, {}, {}, {37.77493, -122.41942}},
        {"switch Radar on", Kind::Switch, {}, {}, {1}},
        {"switch label 'Onsite Reports' off", Kind::Switch, {}, {}, {0}},
        {"expect-switch Radar on", Kind::ExpectSwitch, {}, {}, {1}},
        {"expect-switch label 'Onsite Reports' off", Kind::ExpectSwitch, {}, {}, {0}},
        {"expect-page label legend_pages 2 4", Kind::ExpectPage, {}, {}, {2, 4}},
        {"pick 'Any'", Kind::Pick, {}, {}, {0}},
        {"pick \"12 mph\" 1", Kind::Pick, {}, {}, {1}},
        {"pick-time 8:00", Kind::PickTime, {}, {}, {8, 0}},
        {"pick-time 23:59", Kind::PickTime, {}, {}, {23, 59}},
        {"expect-request 'zoom=10&'", Kind::ExpectRequest, {}, {}, {}},
        {"expect-request getSpotSetByZoomLevel 2", Kind::ExpectRequest, {}, {}, {2}},
        {"expect-no-request 'units_wind=mph'", Kind::ExpectRequest, {}, {}, {0}},
        {"forget-requests", Kind::ForgetRequests, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto script = ScriptParser::parse(c.line);
        ASSERT_TRUE(script.ok()) << script.errors.front();
        ASSERT_EQ(script.steps.size(), 1u);
        const ScriptStep& step = script.steps[0];
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.point.x, c.point.x);
        EXPECT_EQ(step.point.y, c.point.y);
        EXPECT_EQ(step.endPoint.x, c.endPoint.x);
        EXPECT_EQ(step.endPoint.y, c.endPoint.y);
        // Comparing whole vectors checks their length as well, so a missing or an extra number
        // fails here.
        EXPECT_EQ(step.numbers, c.numbers);
    }
}

TEST(ScriptParserTest, PushTakesTheRestOfTheLineAsADictionary) {
    // The JSON is read as the raw rest of the line instead of being split into words. Its double
    // quotes therefore need no escaping, and the # in "a # b" stays data where it would otherwise
    // start a comment. Single quotes around the whole dictionary are accepted and removed. A tab
    // separates the step's name from the rest as well as a blank does.
    const struct {
        const char* line;
        const char* json;
    } cases[] = {
        {R"(push {"aps": {"badge": 3}, "note": "a # b"})", R"({"aps":{"badge":3},"note":"a # b"})"},
        {R"(push '{"aps":{"alert":"Wind 25 kn"}}')", R"({"aps":{"alert":"Wind 25 kn"}})"},
        {"push\t{}", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto script = ScriptParser::parse(c.line);
        ASSERT_TRUE(script.ok()) << script.errors.front();
        ASSERT_EQ(script.steps.size(), 1u);
        EXPECT_EQ(script.steps[0].kind, Kind::Push);
        // The payload is stored parsed and compared after being written out again, so the expected
        // text has toJson's compact spacing: {"badge": 3} in the script becomes {"badge":3}.
        EXPECT_EQ(fnd::toJson(script.steps[0].payload), c.json);
    }
}

TEST(ScriptParserTest, FaultTakesTheRestOfTheLineAsADictionaryOrClear) {
    // Unlike push, this step keeps its dictionary as the text that was written: the blanks after
    // the colons in the first case are still there in the expected value. The word clear is
    // accepted in place of a dictionary and gives a step of the same kind.
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {R"(fault {"path": "/krengine/rest/spot/*", "status": 503})", R"({"path": "/krengine/rest/spot/*", "status": 503})"},
        {"fault\t{}", "{}"},
        {"fault clear", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto script = ScriptParser::parse(c.line);
        ASSERT_TRUE(script.ok()) << script.errors.front();
        ASSERT_EQ(script.steps.size(), 1u);
        EXPECT_EQ(script.steps[0].kind, Kind::Fault);
        EXPECT_EQ(script.steps[0].text, c.text);
    }
}

TEST(ScriptParserTest, RefusesWrongLinesWithTheirNumberAndReason) {
    // The reason is a fragment of the error text. Usage messages follow the form that was begun:
    // "wait" alone is answered with the TEXT form, "wait label" with the LABEL form. Number rules
    // differ by step: a time limit of 0 is refused for wait and settle, while advance refuses only
    // going back. Overflowing numbers such as 1e999 and nan are no numbers, and neither is a
    // quoted "10". Minutes need two digits, so 8:5 is refused although 8:05 would lie in the
    // range.
    const struct {
        // Patterns are compiled while parsing, so '[0-9' is reported with its line number before
        // the script starts. The same holds for coordinates: a latitude of 97.8 and a longitude of
        // -190 lie outside the globe and are refused here.
        const char* line;
        const char* reason;
    } cases[] = {
        {"jump Home", "unknown step \"jump\""},
        {"\"wait\" Home", "starts with the step's name"},
        {"wait", "expected: wait TEXT [SECONDS]"},
        {"wait Home soon", "the time limit must be a number"},
        {"wait Home 0", "the time limit must be above 0"},
        {"wait Home -3", "the time limit must be above 0"},
        {"wait Home 1 2", "expected: wait TEXT [SECONDS]"},
        {"wait label", "expected: wait label LABEL [SECONDS]"},
        {"wait ''", "not empty"},
        {"tap", "expected: tap TEXT"},
        {"tap at 10", "expected: tap at X Y"},
        {"tap at ten 20", "X must be a number"},
        {"tap at 10 nan", "Y must be a number"},
        {"tap Home now", "expected: tap TEXT"},
        {"tap button", "expected: tap button TEXT"},
        {"type", "expected: type TEXT"},
        {"type \"unclosed", "a quote \" is not closed"},
        {"type 'unclosed", "a quote ' is not closed"},
        {"type \"bad \\q escape\"", "unknown escape \\q"},
        {"type \"glued\"on", "followed by a blank"},
        {"scroll 10", "expected: scroll DX DY"},
        {"scroll \"10\" 20", "DX must be a number"},
        {"back now", "expected: back"},
        {"check-layout everything", "expected: check-layout"},
        {"expect-match", "expected: expect-match PATTERN"},
        {"expect-match ''", "a pattern that is not empty"},
        {"expect-match '[0-9'", "is not a regular expression"},
        {"expect-match '\\d+' again", "expected: expect-match PATTERN"},
        {"expect-order Home", "expected: expect-order TEXT TEXT"},
        {"expect-order Home ''", "texts that are not empty"},
        {"tap-match", "expected: tap-match PATTERN"},
        {"tap-match '(+3'", "is not a regular expression"},
        {"open-url", "expected: open-url ADDRESS"},
        {"open-url ''", "the address is empty"},
        {"open-url \"velmora:map\\n/1\"", "control characters"},
        {"push", "expected: push JSON"},
        {"push {\"aps\": ", "not JSON"},
        {"push [1, 2]", "not a JSON dictionary"},
        {"push '{}' '{}'", "expected: push JSON"},
        {"fault", "expected: fault JSON, or fault clear"},
        {"fault [500]", "expected: fault JSON, or fault clear"},
        {"fault clear all", "expected: fault JSON, or fault clear"},
        {"advance", "expected: advance SECONDS"},
        {"advance -1", "the clock does not go back"},
        {"advance 1e999", "must be a number"},
        {"settle 0", "above 0"},
        {"screenshot", "expected: screenshot PATH"},
        {"screenshot a.png b.png", "expected: screenshot PATH"},
        {"dump all", "expected: dump"},
        {"expect", "expected: expect TEXT"},
        {"expect at 1 2", "expected: expect TEXT or expect label LABEL"},
        {"expect-no label", "expected: expect-no label LABEL"},
        {"expect Home 5", "expected: expect TEXT"},
        {"expect-map 37.8 -122.45 10", "expected: expect-map LAT LON ZOOM TOLERANCE"},
        {"expect-map 97.8 -122.45 10 1", "on the globe"},
        {"expect-map 37.8 -122.45 10 -1", "tolerance must not be below 0"},
        {"expect-map-type Street", "expected: expect-map-type Map|Satellite|Hybrid"},
        {"expect-map-type", "expected: expect-map-type Map|Satellite|Hybrid"},
        {"expect-overlay", "expected: expect-overlay TITLE"},
        {"expect-no-overlay ''", "expected: expect-no-overlay TITLE with a title that is not empty"},
        {"drag 1 2 3", "expected: drag X1 Y1 X2 Y2"},
        {"pinch 160 284 0", "the scale must be above 0"},
        {"rotate upside-down", "expected: rotate portrait|landscape"},
        {"slide", "expected: slide VALUE"},
        {"slide label Frames", "expected: slide label LABEL VALUE"},
        {"location 37.8", "expected: location LAT LON"},
        {"alert-button", "expected: alert-button TITLE"},
        {"alert-button ''", "not empty"},
        {"switch Radar", "expected: switch TEXT on|off"},
        {"switch Radar maybe", "expected: switch TEXT on|off"},
        {"switch label Radar", "expected: switch label LABEL on|off"},
        {"expect-switch Radar maybe", "expected: expect-switch TEXT on|off"},
        {"expect-switch label Radar", "expected: expect-switch label LABEL on|off"},
        {"location 37.8 -190", "on the globe"},
        {"pick", "expected: pick TEXT [WHEEL]"},
        {"pick ''", "not empty"},
        {"pick Any 1.5", "the wheel must be a whole number"},
        {"pick Any -1", "the wheel must be a whole number"},
        {"pick-time 24:00", "from 0:00 to 23:59"},
        {"pick-time 8:5", "from 0:00 to 23:59"},
        {"pick-time 8", "from 0:00 to 23:59"},
        {"pick-time 8:00 PM", "expected: pick-time H:MM"},
        {"remember radar_time", "expected: remember label LABEL"},
        {"remember label", "expected: remember label LABEL"},
        {"expect-changed \"label\" radar_time", "expected: expect-changed label LABEL"},
        {"expect-changed label radar_time now", "expected: expect-changed label LABEL"},
        {"expect-changed label ''", "not empty"},
        {"expect-page legend_pages 1 4", "expected: expect-page label LABEL PAGE COUNT"},
        {"expect-page label legend_pages 1", "expected: expect-page label LABEL PAGE COUNT"},
        {"expect-page label legend_pages 0 4", "1 <= PAGE <= COUNT"},
        {"expect-page label legend_pages 5 4", "1 <= PAGE <= COUNT"},
        {"expect-page label legend_pages 1.5 4", "1 <= PAGE <= COUNT"},
        {"expect-request", "expected: expect-request PATTERN [COUNT]"},
        {"expect-request 'a(' 1", "is not a regular expression"},
        {"expect-request zoom 1.5", "a whole COUNT"},
        {"expect-request zoom -1", "a whole COUNT"},
        {"expect-no-request zoom 0", "expected: expect-no-request PATTERN"},
        {"forget-requests now", "expected: forget-requests"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The comment and the empty line in front put the tested line at number 3, which shows
        // that lines without a step are still counted. The newline at the end must not add a step
        // or an error.
        const auto script = ScriptParser::parse(std::string("# first line\n\n") + c.line + "\n");
        // A refused line leaves no half-filled step behind, and it yields exactly one error, even
        // when more than one thing is wrong with it.
        EXPECT_TRUE(script.steps.empty());
        ASSERT_EQ(script.errors.size(), 1u);
        EXPECT_TRUE(script.errors[0].starts_with("line 3: ")) << script.errors[0];
        EXPECT_NE(script.errors[0].find(c.reason), std::string::npos) << script.errors[0];
    }
}

TEST(ScriptParserTest, ReportsEveryWrongLineAndKeepsTheGoodOnesInOrder) {
    const auto script =
        ScriptParser::parse("wait Velmora\nfly\ntap Home\nwait\n\n# done\nscreenshot end.png");
    // The whole list is compared, so the errors have to be in the order of their lines, with
    // nothing added for the empty line or the comment.
    EXPECT_EQ(script.errors, (std::vector<std::string>{"line 2: unknown step \"fly\"",
                                                       "line 4: expected: wait TEXT [SECONDS]"}));
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[0].line, 1);
    EXPECT_EQ(script.steps[1].line, 3);
    EXPECT_EQ(script.steps[1].source, "tap Home");
    EXPECT_EQ(script.steps[2].line, 7);

    // A file that cannot be read is reported through the same error list as a wrong line, so a
    // caller has one place to look for both.
    const auto missing = ScriptParser::parseFile("/nonexistent/velmora.script");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_NE(missing.errors[0].find("cannot read the script"), std::string::npos);
}

} // namespace script_parser_test
