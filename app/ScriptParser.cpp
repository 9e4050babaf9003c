/*
 * Turns the text of a script into a list of steps and a list of errors, one line at a time.
 * ScriptParser::parse cuts the lines and gives push and fault, whose JSON needs the raw text, to
 * their own functions. Other lines become words in tokenizeScriptLine, and parseStep looks up the
 * first word in stepForms to find the function that checks the arguments and fills the step. A
 * refused line travels as std::invalid_argument back to parse, which records it with its line
 * number and goes on, so one pass reports the bad lines of the whole script.
 */
#include "app/ScriptParser.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <regex>

#include "app/InstanceMessage.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/maps/MapType.h"

namespace host {

namespace {

// One word of a line, without its quotes and with its escapes resolved. `quoted` keeps what the
// text alone no longer tells: a quoted word is plain text, so it is not taken as a keyword, a
// number or a step's name.
struct ScriptToken {
    std::string text;
    bool quoted = false;
};

// Throws std::invalid_argument with the reason; the parser turns it into a
// line's error.
std::vector<ScriptToken> tokenizeScriptLine(std::string_view line) {
    std::vector<ScriptToken> tokens;
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        // Only a # at the start of a word begins a comment: in `tap a#b` it stays part of the
        // word, and inside quotes it is text.
        if (line[i] == '#') {
            break;
        }
        ScriptToken token;
        if (line[i] == '\'') {
            // Single quotes know no escapes: a backslash is kept as it is, and the next ' ends the
            // word. That suits JSON and patterns, which are full of double quotes and backslashes.
            const size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                throw std::invalid_argument("a quote ' is not closed");
            }
            token.text = line.substr(i + 1, end - i - 1);
            token.quoted = true;
            i = end + 1;
        } else if (line[i] == '"') {
            token.quoted = true;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                const char c = line[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c != '\\') {
                    token.text += c;
                    continue;
                }
                // A backslash at the very end of the line has nothing to escape. Leaving the loop
                // with `closed` still false reports it as an open quote, instead of reading past
                // the end.
                if (++i >= line.size()) {
                    break;
                }
                switch (line[i]) {
                case 'n':
                    token.text += '\n';
                    break;
                case 't':
                    token.text += '\t';
                    break;
                case 'r':
                    token.text += '\r';
                    break;
                case '"':
                    token.text += '"';
                    break;
                case '\\':
                    token.text += '\\';
                    break;
                default:
                    throw std::invalid_argument(std::string("unknown escape \\") + line[i]);
                }
            }
            if (!closed) {
                throw std::invalid_argument("a quote \" is not closed");
            }
        } else {
            while (i < line.size() && !blank(line[i])) {
                token.text += line[i++];
            }
        }
        // Only a quoted word can get here with something other than a blank next, because the loop
        // for bare words stops at a blank or at the end. So `"a"b` is refused rather than split
        // into two words.
        if (i < line.size() && !blank(line[i])) {
            throw std::invalid_argument("a quoted word must be followed by a blank");
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Reads the whole word as a number, whatever the locale. from_chars stops at the first character
// it cannot use, so `12x` is caught by comparing `stop` with `end`. It also accepts `inf` and
// `nan`, which isfinite refuses, so callers can do range checks without thinking of them. A
// leading + is refused too.
double numberArgument(const ScriptToken& token, std::string_view what) {
    double number = 0;
    const char* begin = token.text.data();
    const char* end = begin + token.text.size();
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (token.quoted || error != std::errc() || stop != end || !std::isfinite(number)) {
        throw std::invalid_argument(std::string(what) + " must be a number, not \"" + token.text + "\"");
    }
    return number;
}

double positiveSeconds(const ScriptToken& token, std::string_view what) {
    const double seconds = numberArgument(token, what);
    if (seconds <= 0) {
        throw std::invalid_argument(std::string(what) + " must be above 0, not " + token.text);
    }
    return seconds;
}

// Quoting a word turns the keyword off: `tap label Close` looks for an accessibility label, while
// `tap "label"` taps the text "label".
bool isKeyword(const ScriptToken& token, std::string_view word) {
    return !token.quoted && token.text == word;
}

// Counts the arguments without the step's name, so `tokens` must hold at least the name. The
// parsers call this before they index into the arguments; the few that look for a keyword first
// test the size themselves.
void expectCount(const std::vector<ScriptToken>& tokens, size_t least, size_t most, std::string_view form) {
    const size_t given = tokens.size() - 1;
    if (given < least || given > most) {
        throw std::invalid_argument("expected: " + std::string(form));
    }
}

// wait TEXT [SECONDS] | wait label LABEL [SECONDS]; tap TEXT | tap label LABEL | tap button TEXT |
// tap at X Y
void parseTarget(ScriptStep& step, const std::vector<ScriptToken>& tokens, bool withLimit) {
    const std::string name = tokens[0].text;
    // With a time limit, neither `at` nor `button` is a keyword: `wait at` waits for the text
    // "at".
    if (tokens.size() > 1 && isKeyword(tokens[1], "at") && !withLimit) {
        expectCount(tokens, 3, 3, "tap at X Y");
        step.target = ScriptStep::Target::Point;
        step.point = {numberArgument(tokens[2], "X"), numberArgument(tokens[3], "Y")};
        return;
    }
    // The place of the text decides the rest. In `wait Loading 5` it is word 1 and the limit word
    // 2; in `wait label Loading 5` they are words 2 and 3. A text with blanks must be quoted, or
    // its second word would be read as the limit.
    size_t textIndex = 1;
    std::string what = " TEXT";
    if (tokens.size() > 1 && isKeyword(tokens[1], "label")) {
        step.target = ScriptStep::Target::AccessibilityLabel;
        textIndex = 2;
        what = " label LABEL";
    } else if (tokens.size() > 1 && isKeyword(tokens[1], "button") && !withLimit) {
        step.target = ScriptStep::Target::Button;
        textIndex = 2;
        what = " button TEXT";
    }
    const std::string form = name + what + (withLimit ? " [SECONDS]" : "");
    expectCount(tokens, textIndex, textIndex + (withLimit ? 1 : 0), form);
    step.text = tokens[textIndex].text;
    if (step.text.empty()) {
        throw std::invalid_argument("expected: " + form + " with a text that is not empty");
    }
    // Without a limit on the line `seconds` is not touched, so whoever runs the step can tell that
    // none was given.
    if (withLimit && tokens.size() > textIndex + 1) {
        step.seconds = positiveSeconds(tokens[textIndex + 1], "the time limit");
    }
}

// Returns a view into the caller's text, not a copy, so the result is valid only as long as that
// text. Only spaces and tabs are cut.
std::string_view trimmedScriptText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// push takes the rest of the line as its JSON, which has quotes and
// perhaps blanks of its own; quoted as a whole, it is the quoted text.
// fault takes the rest of the line too: a JSON dictionary, or "clear".
ScriptStep parseFaultStep(std::string_view rest) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Fault;
    if (rest == "clear") {
        return step;
    }
    const auto fault = fnd::parseJson(rest);
    // Parsed only to check it: the step carries the JSON as text, not as a value. The rest of the
    // line is used raw, so quotes around the whole dictionary, or a # comment after it, make the
    // line fail.
    if (!fault || !fault->is_object()) {
        throw std::invalid_argument("expected: fault JSON, or fault clear");
    }
    step.text = std::string(rest);
    return step;
}

ScriptStep parsePushStep(std::string_view rest) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Push;
    std::string json(rest);
    // JSON for a dictionary starts with {, so a quote in front can only mean that the whole
    // payload is quoted. The tokenizer then resolves the quotes and must find exactly one word; a
    // # comment may follow it. Unquoted JSON skips the tokenizer, which would split it at its
    // blanks.
    if (!rest.empty() && (rest.front() == '\'' || rest.front() == '"')) {
        const auto tokens = tokenizeScriptLine(rest);
        if (tokens.size() != 1) {
            throw std::invalid_argument("expected: push JSON");
        }
        json = tokens[0].text;
    }
    if (json.empty()) {
        throw std::invalid_argument("expected: push JSON");
    }
    std::string problem;
    auto payload = InstanceMessage::parsePayload(json, &problem);
    if (!payload) {
        throw std::invalid_argument(problem);
    }
    step.payload = std::move(*payload);
    return step;
}

using Tokens = std::vector<ScriptToken>;
using Kind = ScriptStep::Kind;

// For steps that are a name alone. The name itself serves as the expected form, so `back now` is
// answered with "expected: back".
void parseNothing(ScriptStep&, const Tokens& tokens) {
    expectCount(tokens, 0, 0, tokens[0].text);
}

void parseWait(ScriptStep& step, const Tokens& tokens) {
    parseTarget(step, tokens, true);
}

void parseTap(ScriptStep& step, const Tokens& tokens) {
    parseTarget(step, tokens, false);
}

// expect TEXT | expect label LABEL, and the same for expect-no.
void parseExpectation(ScriptStep& step, const Tokens& tokens) {
    // parseTarget without a limit would accept `at X Y` as a point, and a point says nothing about
    // what should be shown, so it is refused first. A quoted "at" is still an ordinary text.
    if (tokens.size() > 1 && isKeyword(tokens[1], "at")) {
        throw std::invalid_argument("expected: " + tokens[0].text + " TEXT or " + tokens[0].text + " label LABEL");
    }
    parseTarget(step, tokens, false);
}

// expect-match PATTERN, expect-no-match PATTERN, tap-match PATTERN: a text
// that follows the clock or the data (a time, a count) is known only by its
// form.
void parsePattern(ScriptStep& step, const Tokens& tokens) {
    const std::string form = tokens[0].text + " PATTERN";
    expectCount(tokens, 1, 1, form.c_str());
    step.text = tokens[1].text;
    if (step.text.empty()) {
        throw std::invalid_argument("expected: " + form + " with a pattern that is not empty");
    }
    try {
        // Compiled only to find mistakes while the script is read; the step keeps the pattern as
        // text.
        std::regex check(step.text);
    } catch (const std::regex_error& error) {
        // std::regex_error is not a std::invalid_argument, so without this translation it would
        // pass the handler in ScriptParser::parse and end the reading of the whole script.
        throw std::invalid_argument("the pattern " + step.text + " is not a regular expression: " + error.what());
    }
}

// expect-request PATTERN [COUNT], expect-no-request PATTERN: what the
// application asked the server, where the screen cannot tell (the units or
// zoom a request carried, whether a button asked again).
void parseExpectRequest(ScriptStep& step, const Tokens& tokens) {
    const bool none = tokens[0].text == "expect-no-request";
    expectCount(tokens, 1, none ? 1 : 2, none ? "expect-no-request PATTERN" : "expect-request PATTERN [COUNT]");
    // parsePattern insists on exactly one argument, so it gets the name and the pattern without
    // the COUNT.
    parsePattern(step, {tokens[0], tokens[1]});
    if (none) {
        // Both names share one step kind, and the count tells them apart: `expect-no-request P`
        // becomes the same step as `expect-request P 0`. When expect-request has no COUNT, no
        // number is stored.
        step.numbers = {0};
    } else if (tokens.size() == 3) {
        const double count = numberArgument(tokens[2], "COUNT");
        if (count < 0 || count != std::floor(count)) {
            throw std::invalid_argument("expected: expect-request PATTERN COUNT with a whole COUNT, 0 or more");
        }
        step.numbers = {count};
    }
}

// expect-order TEXT TEXT...: rows whose order is the behaviour (a list the
// user rearranged, events kept in the order the server sent them).
void parseExpectOrder(ScriptStep& step, const Tokens& tokens) {
    // An order needs at least two texts, which with the step's name makes three words. The texts
    // are stored in the order they were written.
    if (tokens.size() < 3) {
        throw std::invalid_argument("expected: expect-order TEXT TEXT [TEXT...]");
    }
    for (size_t index = 1; index < tokens.size(); ++index) {
        if (tokens[index].text.empty()) {
            throw std::invalid_argument("expected: expect-order with texts that are not empty");
        }
        step.texts.push_back(tokens[index].text);
    }
}

// remember label LABEL; expect-changed / expect-unchanged label LABEL: a text that moves with
// the clock (a time label) can be compared only with what it showed before.
void parseShownTextOfLabel(ScriptStep& step, const Tokens& tokens) {
    const std::string form = tokens[0].text + " label LABEL";
    // The word `label` is required although no other form exists. The size is tested first because
    // a bare `remember` has no second word to look at.
    if (tokens.size() < 2 || !isKeyword(tokens[1], "label")) {
        throw std::invalid_argument("expected: " + form);
    }
    expectCount(tokens, 2, 2, form);
    step.target = ScriptStep::Target::AccessibilityLabel;
    step.text = tokens[2].text;
    if (step.text.empty()) {
        throw std::invalid_argument("expected: " + form + " with a label that is not empty");
    }
}

// expect-map-type Map|Satellite|Hybrid: which base map the map draws.
void parseExpectMapType(ScriptStep& step, const Tokens& tokens) {
    const std::string form = "expect-map-type Map|Satellite|Hybrid";
    expectCount(tokens, 1, 1, form);
    // A misspelt type fails while the script is read and not in the middle of a run. The step
    // keeps the name, not the type it stands for.
    if (!maps::mapTypeNamed(tokens[1].text)) {
        throw std::invalid_argument("expected: " + form);
    }
    step.text = tokens[1].text;
}

// expect-overlay TITLE, expect-no-overlay TITLE, expect-overlay-covers TITLE:
// a layer over the base map (sea temperature, nautical charts, the forecast
// picture) shows no text of its own.
void parseOverlayTitle(ScriptStep& step, const Tokens& tokens) {
    const std::string form = tokens[0].text + " TITLE";
    expectCount(tokens, 1, 1, form);
    step.text = tokens[1].text;
    if (step.text.empty()) {
        throw std::invalid_argument("expected: " + form + " with a title that is not empty");
    }
}

// expect-page label LABEL PAGE COUNT: a page control shows no text, only
// which of its pages is the current one.
void parseExpectPage(ScriptStep& step, const Tokens& tokens) {
    const std::string form = "expect-page label LABEL PAGE COUNT";
    if (tokens.size() < 2 || !isKeyword(tokens[1], "label")) {
        throw std::invalid_argument("expected: " + form);
    }
    expectCount(tokens, 4, 4, form);
    step.target = ScriptStep::Target::AccessibilityLabel;
    step.text = tokens[2].text;
    const double page = numberArgument(tokens[3], "PAGE");
    const double count = numberArgument(tokens[4], "COUNT");
    // PAGE counts from 1. `expect-page label Photos 2 5` stores 2 and 5, while `0 5`, `6 5` and
    // `1.5 5` are refused. COUNT needs no lower limit of its own, as it may not be below PAGE.
    if (step.text.empty() || page < 1 || count < page || page != std::floor(page) || count != std::floor(count)) {
        throw std::invalid_argument("expected: " + form + " with a label and whole numbers, 1 <= PAGE <= COUNT");
    }
    step.numbers = {page, count};
}

// An empty text is accepted here, as in `type ""`, unlike in the steps that search for a text.
void parseType(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 1, 1, "type TEXT");
    step.text = tokens[1].text;
}

void parseScroll(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 2, 2, "scroll DX DY");
    // Here `point` holds a distance and not a place; either part may be negative.
    step.point = {numberArgument(tokens[1], "DX"), numberArgument(tokens[2], "DY")};
}

void parseDrag(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 4, 4, "drag X1 Y1 X2 Y2");
    step.point = {numberArgument(tokens[1], "X1"), numberArgument(tokens[2], "Y1")};
    step.endPoint = {numberArgument(tokens[3], "X2"), numberArgument(tokens[4], "Y2")};
}

// The place goes into `point` and the scale into `numbers`. A scale of 0 or less is refused
// because it is no ratio between two finger distances.
void parsePinch(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 3, 3, "pinch X Y SCALE");
    step.point = {numberArgument(tokens[1], "X"), numberArgument(tokens[2], "Y")};
    const double scale = numberArgument(tokens[3], "SCALE");
    if (scale <= 0) {
        throw std::invalid_argument("the scale must be above 0, not " + tokens[3].text);
    }
    step.numbers = {scale};
}

void parseRotate(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 1, 1, "rotate portrait|landscape");
    if (!isKeyword(tokens[1], "portrait") && !isKeyword(tokens[1], "landscape")) {
        throw std::invalid_argument("expected: rotate portrait|landscape");
    }
    // Landscape is 1 and portrait 0. The check above has ruled out other words, so 0 cannot stand
    // for a misspelt one.
    step.numbers = {isKeyword(tokens[1], "landscape") ? 1.0 : 0.0};
}

// slide VALUE | slide label LABEL VALUE
void parseSlide(ScriptStep& step, const Tokens& tokens) {
    if (tokens.size() > 1 && isKeyword(tokens[1], "label")) {
        expectCount(tokens, 3, 3, "slide label LABEL VALUE");
        step.target = ScriptStep::Target::AccessibilityLabel;
        step.text = tokens[2].text;
    } else {
        expectCount(tokens, 1, 1, "slide VALUE");
    }
    // The value is the last word in both forms, `slide 0.5` and `slide label Volume 0.5`; the
    // counts checked above make sure that it is there.
    step.numbers = {numberArgument(tokens.back(), "VALUE")};
}

// pick TEXT [WHEEL]: the wheel counts from 0, the left one.
void parsePick(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 1, 2, "pick TEXT [WHEEL]");
    step.text = tokens[1].text;
    if (step.text.empty()) {
        throw std::invalid_argument("expected: pick TEXT [WHEEL] with a text that is not empty");
    }
    // A missing WHEEL means 0, which passes the check below. The error there may therefore name
    // tokens[2], since it is reached only when that word exists.
    const double wheel = tokens.size() > 2 ? numberArgument(tokens[2], "WHEEL") : 0;
    if (wheel < 0 || wheel != std::floor(wheel)) {
        throw std::invalid_argument("the wheel must be a whole number from 0, not " + tokens[2].text);
    }
    step.numbers = {wheel};
}

// pick-time H:MM, on a 24-hour clock.
void parsePickTime(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 1, 1, "pick-time H:MM");
    const std::string& text = tokens[1].text;
    const size_t colon = text.find(':');
    int hour = -1;
    int minute = -1;
    // The colon needs something before it and exactly two characters after it: in `7:05` it is at
    // 1 and the size is 4, so 4 - 1 = 3. `7:5` and `:30` fail here, keep the hour at -1 and are
    // refused below.
    if (colon != std::string::npos && colon > 0 && text.size() - colon == 3) {
        const auto [hourEnd, hourError] = std::from_chars(text.data(), text.data() + colon, hour);
        const auto [minuteEnd, minuteError] =
            std::from_chars(text.data() + colon + 1, text.data() + text.size(), minute);
        // from_chars succeeds on a part that merely begins with digits: `7x:05` gives hour 7 but
        // stops at the x. Setting the hour to -1 sends such a text to the same error as a time out
        // of range.
        if (hourError != std::errc() || hourEnd != text.data() + colon || minuteError != std::errc() ||
            minuteEnd != text.data() + text.size()) {
            hour = -1;
        }
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        throw std::invalid_argument("expected: pick-time H:MM with a time of day from 0:00 to 23:59, not \"" +
                                    text + "\"");
    }
    step.numbers = {static_cast<double>(hour), static_cast<double>(minute)};
}

void parseLocation(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 2, 2, "location LAT LON");
    const double latitude = numberArgument(tokens[1], "LAT");
    const double longitude = numberArgument(tokens[2], "LON");
    // The limits themselves are allowed, so the poles and the 180th meridian are valid.
    // numberArgument has already refused NaN, which would slip through these comparisons.
    if (std::abs(latitude) > 90 || std::abs(longitude) > 180) {
        throw std::invalid_argument("the position must lie on the globe");
    }
    step.numbers = {latitude, longitude};
}

void parseExpectMap(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 4, 4, "expect-map LAT LON ZOOM TOLERANCE");
    const double latitude = numberArgument(tokens[1], "LAT");
    const double longitude = numberArgument(tokens[2], "LON");
    const double zoom = numberArgument(tokens[3], "ZOOM");
    const double tolerance = numberArgument(tokens[4], "TOLERANCE");
    if (std::abs(latitude) > 90 || std::abs(longitude) > 180) {
        throw std::invalid_argument("the centre must lie on the globe");
    }
    if (tolerance < 0) {
        throw std::invalid_argument("the tolerance must not be below 0");
    }
    // The order is what tells the four numbers apart: latitude, longitude, zoom, tolerance. A
    // tolerance of 0 is allowed.
    step.numbers = {latitude, longitude, zoom, tolerance};
}

// switch TEXT on|off | switch label LABEL on|off, and expect-switch in the same forms
void parseSwitch(ScriptStep& step, const Tokens& tokens) {
    // An unquoted `label` always selects the label form, so `switch label on` fails for want of a
    // word. A switch whose text is "label" is written `switch "label" on`.
    const bool byLabel = tokens.size() > 1 && isKeyword(tokens[1], "label");
    const std::string form = tokens[0].text + (byLabel ? " label LABEL on|off" : " TEXT on|off");
    expectCount(tokens, byLabel ? 3 : 2, byLabel ? 3 : 2, form);
    const auto& state = tokens.back();
    if (!isKeyword(state, "on") && !isKeyword(state, "off")) {
        throw std::invalid_argument("expected: " + form);
    }
    step.target = byLabel ? ScriptStep::Target::AccessibilityLabel : ScriptStep::Target::Text;
    step.text = tokens[byLabel ? 2 : 1].text;
    // On is 1 and off is 0, for switch and expect-switch alike; the check above leaves no third
    // word.
    step.numbers = {isKeyword(state, "on") ? 1.0 : 0.0};
}

void parseAlertButton(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 1, 1, "alert-button TITLE");
    step.text = tokens[1].text;
    if (step.text.empty()) {
        throw std::invalid_argument("expected: alert-button TITLE with a title that is not empty");
    }
}

void parseOpenUrl(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 1, 1, "open-url ADDRESS");
    step.text = tokens[1].text;
    std::string problem;
    // The same check that InstanceMessage::decode applies to an address from another program, so a
    // script cannot open one that the socket would refuse.
    if (!InstanceMessage::isAcceptableUrl(step.text, &problem)) {
        throw std::invalid_argument(problem);
    }
}

// 0 is allowed, unlike for the time limits, which go through positiveSeconds and must be above 0.
void parseAdvance(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 1, 1, "advance SECONDS");
    step.seconds = numberArgument(tokens[1], "SECONDS");
    if (*step.seconds < 0) {
        throw std::invalid_argument("the clock does not go back: " + tokens[1].text);
    }
}

void parseSettle(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 0, 1, "settle [SECONDS]");
    // The size includes the step's name, so 2 means that a limit was given. Otherwise `seconds`
    // stays as it was.
    if (tokens.size() == 2) {
        step.seconds = positiveSeconds(tokens[1], "the time limit");
    }
}

void parseScreenshot(ScriptStep& step, const Tokens& tokens) {
    expectCount(tokens, 1, 1, "screenshot PATH");
    step.text = tokens[1].text;
    if (step.text.empty()) {
        throw std::invalid_argument("expected: screenshot PATH");
    }
}

// What a step's name leads to: the kind to store and the function that reads the arguments. The
// two are separate because several kinds share one function, which can still read the name from
// tokens[0] for its messages.
struct StepForm {
    Kind kind;
    void (*parse)(ScriptStep&, const Tokens&);
};

// The table of step names, built on the first call and kept from then on. Its keys are views of
// string literals, which live as long as the program; a key made from a temporary string would
// dangle. push and fault are not listed because ScriptParser::parse handles them before any
// lookup. A new step that is read word by word needs an entry here.
const std::map<std::string_view, StepForm>& stepForms() {
    static const std::map<std::string_view, StepForm> forms = {
        {"wait", {Kind::Wait, parseWait}},
        {"wait-no", {Kind::WaitNo, parseWait}},
        {"tap", {Kind::Tap, parseTap}},
        {"expect", {Kind::Expect, parseExpectation}},
        {"expect-no", {Kind::ExpectNo, parseExpectation}},
        {"expect-map", {Kind::ExpectMap, parseExpectMap}},
        {"expect-map-type", {Kind::ExpectMapType, parseExpectMapType}},
        {"expect-overlay", {Kind::ExpectOverlay, parseOverlayTitle}},
        {"expect-no-overlay", {Kind::ExpectNoOverlay, parseOverlayTitle}},
        {"expect-overlay-covers", {Kind::ExpectOverlayCovers, parseOverlayTitle}},
        {"expect-match", {Kind::ExpectMatch, parsePattern}},
        {"expect-no-match", {Kind::ExpectNoMatch, parsePattern}},
        {"tap-match", {Kind::TapMatch, parsePattern}},
        {"expect-order", {Kind::ExpectOrder, parseExpectOrder}},
        {"type", {Kind::Type, parseType}},
        {"scroll", {Kind::Scroll, parseScroll}},
        {"drag", {Kind::Drag, parseDrag}},
        {"pinch", {Kind::Pinch, parsePinch}},
        {"rotate", {Kind::Rotate, parseRotate}},
        {"slide", {Kind::Slide, parseSlide}},
        {"location", {Kind::Location, parseLocation}},
        {"alert-button", {Kind::AlertButton, parseAlertButton}},
        {"switch", {Kind::Switch, parseSwitch}},
        {"expect-switch", {Kind::ExpectSwitch, parseSwitch}},
        {"pick", {Kind::Pick, parsePick}},
        {"pick-time", {Kind::PickTime, parsePickTime}},
        {"open-url", {Kind::OpenUrl, parseOpenUrl}},
        {"advance", {Kind::Advance, parseAdvance}},
        {"settle", {Kind::Settle, parseSettle}},
        {"screenshot", {Kind::Screenshot, parseScreenshot}},
        {"back", {Kind::Back, parseNothing}},
        {"resign", {Kind::Resign, parseNothing}},
        {"activate", {Kind::Activate, parseNothing}},
        {"dump", {Kind::Dump, parseNothing}},
        {"check-layout", {Kind::CheckLayout, parseNothing}},
        {"remember", {Kind::Remember, parseShownTextOfLabel}},
        {"expect-changed", {Kind::ExpectChanged, parseShownTextOfLabel}},
        {"expect-unchanged", {Kind::ExpectUnchanged, parseShownTextOfLabel}},
        {"expect-page", {Kind::ExpectPage, parseExpectPage}},
        {"forget-requests", {Kind::ForgetRequests, parseNothing}},
        {"expect-request", {Kind::ExpectRequest, parseExpectRequest}},
        {"expect-no-request", {Kind::ExpectRequest, parseExpectRequest}},
    };
    return forms;
}

// Needs at least one word; the caller skips lines that have none. The kind is set before the
// arguments are read, and a throw from the parser discards the half-filled step.
ScriptStep parseStep(const Tokens& tokens) {
    const ScriptToken& name = tokens[0];
    if (name.quoted) {
        throw std::invalid_argument("a line starts with the step's name, not \"" + name.text + "\"");
    }
    const auto form = stepForms().find(name.text);
    if (form == stepForms().end()) {
        throw std::invalid_argument("unknown step \"" + name.text + "\"");
    }
    ScriptStep step;
    step.kind = form->second.kind;
    form->second.parse(step, tokens);
    return step;
}

} // namespace

ParsedScript ScriptParser::parse(std::string_view text) {
    ParsedScript script;
    int number = 0;
    size_t start = 0;
    // `start` ends up one past the size, which is why the test is <= and not <. For "a\n" the
    // first line ends at 1, start becomes 2, an empty second line is read, and start 3 ends the
    // loop. An empty text passes once, as a single blank line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before anything can skip or refuse the line, so blank lines and comments are
        // included and the number matches what an editor shows.
        ++number;
        // Files with Windows line ends leave a \r here. The trimming below cuts only spaces and
        // tabs, so it would otherwise stick to the last word.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        try {
            const std::string_view trimmed = trimmedScriptText(line);
            ScriptStep step;
            // The name must stand alone or be followed by a blank, so that a longer word such as
            // `pushed` goes on to the table and is reported as unknown. A bare `push` leaves an
            // empty rest, which parsePushStep refuses with the expected form.
            if (trimmed == "push" || trimmed.starts_with("push ") || trimmed.starts_with("push\t")) {
                step = parsePushStep(trimmedScriptText(trimmed.substr(4)));
            } else if (trimmed == "fault" || trimmed.starts_with("fault ") || trimmed.starts_with("fault\t")) {
                step = parseFaultStep(trimmedScriptText(trimmed.substr(5)));
            } else {
                const auto tokens = tokenizeScriptLine(trimmed);
                if (tokens.empty()) {
                    // A blank line or a comment gives neither a step nor an error.
                    continue;
                }
                step = parseStep(tokens);
            }
            step.line = number;
            // The line as written, with its indentation and any comment, not the trimmed text that
            // was parsed.
            step.source = std::string(line);
            script.steps.push_back(std::move(step));
        } catch (const std::invalid_argument& error) {
            // The line adds no step, but reading goes on. The result can therefore hold both steps
            // and errors, and a caller has to look at `errors` before it relies on the steps being
            // complete.
            script.errors.push_back("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return script;
}

// A file that cannot be read is reported the same way as a bad line, through `errors`, only
// without a line number and with no steps. An empty file that can be read gives neither steps nor
// errors.
ParsedScript ScriptParser::parseFile(const std::filesystem::path& file) {
    const auto text = fnd::AtomicFile::read(file);
    if (!text) {
        ParsedScript script;
        script.errors.push_back("cannot read the script " + file.string());
        return script;
    }
    return parse(*text);
}

} // namespace host
