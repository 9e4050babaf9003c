/*
 * Turns the program's arguments into a filled HostOptions, or into one sentence that says what is
 * wrong with them. parse() goes through the arguments once from left to right and finds each name
 * in one of two tables, options with a value and plain flags, whose lambdas write straight into
 * the options being built. Rules that join two options are checked after that pass, so the order
 * on the command line does not matter to them. The small readers at the top refuse a value unless
 * the whole text fits. usage() is text kept by hand beside the tables, so a new option needs a
 * change in both.
 */
#include "app/HostOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "app/InstanceMessage.h"
#include "app/WaitScale.h"

namespace host {

namespace {

// Larger screens than any tablet make no sense and would make huge images.
constexpr double kLargestScreenSide = 4096;

// Reads the whole text as one finite number, or answers none. from_chars ignores the locale, so
// the decimal sign is a point everywhere, and it takes neither leading blanks nor a plus sign.
std::optional<double> parseNumberOption(const std::string& text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use and calls that a success, so "2x" is
    // caught by comparing `end`. It also reads "inf" and "nan" as numbers, which isfinite refuses;
    // an empty text already gives an error.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// Splits at the first small x and reads both halves as numbers. "390x" fails on its empty height,
// and "10x20x30" fails because "20x30" is not wholly a number.
std::optional<fnd::ScreenSize> parseSize(const std::string& text) {
    const auto cross = text.find('x');
    if (cross == std::string::npos) {
        return std::nullopt;
    }
    const auto width = parseNumberOption(text.substr(0, cross));
    const auto height = parseNumberOption(text.substr(cross + 1));
    // A missing side fails before it is dereferenced. The floor comparison asks for a whole value,
    // not for a way of writing it: "390.0" passes and "390.5" does not.
    auto acceptable = [](const std::optional<double>& side) {
        return side && *side >= 1 && *side <= kLargestScreenSide && std::floor(*side) == *side;
    };
    if (!acceptable(width) || !acceptable(height)) {
        return std::nullopt;
    }
    // The size is kept upright whichever way it was typed, because the orientation is an option of
    // its own: "1024x768" and "768x1024" both become 768 by 1024.
    return fnd::ScreenSize{std::min(*width, *height), std::max(*width, *height)};
}

bool isWebAddress(const std::string& text) {
    return (text.starts_with("http://") && text.size() > 7) ||
           (text.starts_with("https://") && text.size() > 8);
}

} // namespace

// Stops at the first problem and writes it through `problem`, which must not be null; on success
// `problem` is left as it was. An option given twice keeps its last value. --help does not end the
// parsing, so a wrong option beside it still fails the whole command line.
std::optional<HostOptions> HostOptions::parse(const std::vector<std::string>& arguments,
                                              std::string* problem) {
    // The lambdas below hold references to this local and to `fail`, so both tables are good only
    // during this call and must not be stored.
    HostOptions options;
    using Setter = std::function<bool(const std::string&)>;
    // Stores the reason and answers false, so that a setter can refuse its value in a single
    // return statement.
    auto fail = [problem](std::string reason) {
        *problem = std::move(reason);
        return false;
    };
    const std::map<std::string, Setter, std::less<>> valued = {
        {"--script",
         [&](const std::string& v) {
             options.scriptFile = v;
             return true;
         }},
        {"--screenshot",
         [&](const std::string& v) {
             options.screenshotFile = v;
             return true;
         }},
        {"--out",
         [&](const std::string& v) {
             options.outputDirectory = v;
             return true;
         }},
        {"--home",
         [&](const std::string& v) {
             options.home = v;
             return true;
         }},
        {"--open-url",
         [&](const std::string& v) {
             std::string reason;
             // Checked while parsing, so that a bad address ends as a command line error before
             // anything is started or handed over.
             if (!InstanceMessage::isAcceptableUrl(v, &reason)) {
                 return fail("--open-url: " + reason);
             }
             options.openUrl = v;
             return true;
         }},
        {"--push",
         [&](const std::string& v) {
             std::string reason;
             // The parsed payload is used only as a test and dropped; what the options keep is the
             // text.
             if (!InstanceMessage::parsePayload(v, &reason)) {
                 return fail("--push: " + reason);
             }
             options.pushJson = v;
             return true;
         }},
        {"--server",
         [&](const std::string& v) {
             if (!isWebAddress(v)) {
                 return fail("--server takes an http:// or https:// address, not \"" + v + "\"");
             }
             options.server = v;
             return true;
         }},
        {"--device",
         [&](const std::string& v) {
             if (v != "phone" && v != "tablet") {
                 return fail("--device takes phone or tablet, not \"" + v + "\"");
             }
             options.device = v == "phone" ? fnd::DeviceIdiom::Phone : fnd::DeviceIdiom::Tablet;
             return true;
         }},
        {"--size",
         [&](const std::string& v) {
             // The optional doubles as the success flag. A failed parse stores none here, but the
             // options are then thrown away as a whole, so that none is not mistaken for "use the
             // idiom's size".
             options.size = parseSize(v);
             return options.size ? true
                                 : fail("--size takes WIDTHxHEIGHT in whole points, not \"" + v + "\"");
         }},
        {"--scale",
         [&](const std::string& v) {
             const auto scale = parseNumberOption(v);
             // Comparing doubles exactly is sound here because 1, 2 and 3 have exact
             // representations: "2.0" passes, "1.5" does not.
             if (!scale || (*scale != 1 && *scale != 2 && *scale != 3)) {
                 return fail("--scale takes 1, 2 or 3, not \"" + v + "\"");
             }
             options.scale = scale;
             return true;
         }},
        {"--wait-scale",
         [&](const std::string& v) {
             options.waitScale = WaitScale::parse(v);
             return options.waitScale ? true
                                      : fail("--wait-scale takes a number from 1 to 10, not \"" + v + "\"");
         }},
        {"--orientation",
         [&](const std::string& v) {
             if (v != "portrait" && v != "landscape") {
                 return fail("--orientation takes portrait or landscape, not \"" + v + "\"");
             }
             options.orientation = v == "portrait" ? fnd::InterfaceOrientation::Portrait
                                                   : fnd::InterfaceOrientation::LandscapeLeft;
             return true;
         }},
    };
    // These take no value. Both spellings of help set the same field.
    const std::map<std::string, std::function<void()>, std::less<>> flags = {
        {"--headless", [&] { options.headless = true; }},
        {"--virtual-clock", [&] { options.virtualClock = true; }},
        {"--turn-at-checks", [&] { options.turnAtChecks = true; }},
        {"--help", [&] { options.help = true; }},
        {"-h", [&] { options.help = true; }},
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // "--size=390x844" becomes the name "--size" and the value "390x844". The split is at the
        // first equals sign, so later ones, as in an address's query, stay in the value. "--out="
        // gives a value that is present but empty, which is different from none.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        // A flag written with a value, such as "--headless=1", does not match here; it is not in
        // the other table either, so it ends as an unknown option.
        if (const auto flag = flags.find(name); flag != flags.end() && !value) {
            flag->second();
            continue;
        }
        const auto setter = valued.find(name);
        if (setter == valued.end()) {
            *problem =
                name.starts_with("-") ? "unknown option " + name : "unexpected argument \"" + name + "\"";
            return std::nullopt;
        }
        if (!value) {
            // Without an equals sign the next argument is the value, whatever it looks like: in
            // "--script --headless" the file is called "--headless". Advancing `i` keeps the loop
            // from reading the value again as an option.
            if (i + 1 >= arguments.size()) {
                *problem = name + " needs a value";
                return std::nullopt;
            }
            value = arguments[++i];
        }
        // The setter has already written its reason to `problem`.
        if (!setter->second(*value)) {
            return std::nullopt;
        }
    }
    // Host::messageToDeliver() answers at most one message, so a run carries either an address or
    // a payload.
    if (options.openUrl && options.pushJson) {
        *problem = "--open-url and --push cannot be combined";
        return std::nullopt;
    }
    // This and the next two checks refuse an option that would have no effect without a script,
    // rather than ignore it silently.
    if (options.waitScale && !options.scriptFile) {
        *problem = "--wait-scale only applies to a --script run";
        return std::nullopt;
    }
    if (options.virtualClock && !options.scriptFile) {
        *problem = "--virtual-clock only applies to a --script run";
        return std::nullopt;
    }
    if (options.turnAtChecks && !options.scriptFile) {
        *problem = "--turn-at-checks only applies to a --script run";
        return std::nullopt;
    }
    return options;
}

// The limits and exit statuses in this text repeat what parse() checks and what Host's kExit
// constants say; change them together.
std::string HostOptions::usage() {
    return "usage: velmora [options]\n"
           "Starts Velmora in a window where a display exists ($DISPLAY or $WAYLAND_DISPLAY),\n"
           "without one otherwise.\n"
           "  --headless             no window, even where a display exists\n"
           "  --script FILE          run the driver steps of FILE without a window, then end\n"
           "  --screenshot PATH      launch without a window, wait until the launch has settled,\n"
           "                         write the screen to PATH (a PNG), then end\n"
           "  --out DIR              where relative screenshot paths of a script lead\n"
           "  --virtual-clock        with --script: time moves only by the script's advance steps\n"
           "  --turn-at-checks       with --script: every check-layout step also turns the device\n"
           "                         to the other orientation and back, checking after each turn\n"
           "  --wait-scale FACTOR    with --script: every wait and settle may take FACTOR times\n"
           "                         as long (1 to 10; default: $VELMORA_WAIT_SCALE, else 3 times\n"
           "                         the load average per core where above 1, twice that in a\n"
           "                         sanitized build, at most 10)\n"
           "  --open-url ADDRESS     hand ADDRESS to the running instance as another application\n"
           "                         would; with none running, start one and open it there\n"
           "  --push JSON            hand a push payload (a JSON dictionary) to the running\n"
           "                         instance; with none running, start one and deliver it there\n"
           "  --home DIR             the data home (default: $VELMORA_HOME, else\n"
           "                         $XDG_DATA_HOME/velmora or ~/.local/share/velmora)\n"
           "  --server URL           the REST server's base address (default: $VELMORA_SERVER,\n"
           "                         else Resources/config.json)\n"
           "  --device phone|tablet  the device (default phone)\n"
           "  --size WxH             the screen in points, held upright (default: the device's)\n"
           "  --scale 1|2|3          pixels per point (default 2)\n"
           "  --orientation portrait|landscape   how the device is held (default portrait)\n"
           "  --help                 this text\n"
           "Exit status: 0 done, 1 the run failed, 2 the command line or the script is wrong.\n";
}

} // namespace host
