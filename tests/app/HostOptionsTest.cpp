/*
 * Checks how HostOptions::parse turns command-line arguments into options or refuses them with a
 * reason. One test passes a full command line and then sparse ones, and compares the resulting
 * fields; the other runs a table of wrong command lines. An accepted line gives a filled optional,
 * a refused one an empty optional and a text in the problem string.
 */
#include <gtest/gtest.h>

#include "app/HostOptions.h"

namespace host_options_test {

using host::HostOptions;

std::optional<HostOptions> parsed(const std::vector<std::string>& arguments, std::string* problem) {
    return HostOptions::parse(arguments, problem);
}

TEST(HostOptionsTest, ReadsEveryOption) {
    std::string problem;
    // Values come both as the next argument and after an equals sign, as in --out=out. The home
    // contains a space and arrives whole, since each argument is a string of its own.
    const auto options = parsed({"--headless",      "--script",
                                 "demo.script",     "--out=out",
                                 "--home",          "/tmp/velmora home",
                                 "--server",        "http://127.0.0.1:8123",
                                 "--device",        "tablet",
                                 "--size",          "1024x768",
                                 "--scale",         "1",
                                 "--orientation",   "landscape",
                                 "--virtual-clock", "--screenshot=last.png",
                                 "--wait-scale",    "2.5",         "--turn-at-checks",
                                 "--push",          R"({"aps":{"badge":2}})"},
                                &problem);
    ASSERT_TRUE(options) << problem;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->scriptFile, std::filesystem::path("demo.script"));
    EXPECT_EQ(options->outputDirectory, std::filesystem::path("out"));
    EXPECT_EQ(options->home, std::filesystem::path("/tmp/velmora home"));
    EXPECT_EQ(options->server, "http://127.0.0.1:8123");
    EXPECT_EQ(options->device, fnd::DeviceIdiom::Tablet);
    // The size 1024x768 is stored as 768 by 1024, and the turn to landscape is left to the
    // orientation field.
    EXPECT_EQ(options->size, (fnd::ScreenSize{768, 1024})) << "held upright: the narrow side first";
    EXPECT_EQ(options->scale, 1);
    EXPECT_EQ(options->orientation, fnd::InterfaceOrientation::LandscapeLeft);
    EXPECT_TRUE(options->virtualClock);
    EXPECT_TRUE(options->turnAtChecks);
    EXPECT_EQ(options->waitScale, 2.5);
    EXPECT_EQ(options->screenshotFile, std::filesystem::path("last.png"));
    EXPECT_EQ(options->pushJson, R"({"aps":{"badge":2}})");
    EXPECT_FALSE(options->openUrl);

    // An empty command line is valid. Size, scale and wait scale stay unset instead of taking a
    // default, so it remains visible that nothing was asked for.
    const auto plain = parsed({}, &problem);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->runsHeadless());
    EXPECT_EQ(plain->device, fnd::DeviceIdiom::Phone);
    EXPECT_EQ(plain->orientation, fnd::InterfaceOrientation::Portrait);
    EXPECT_FALSE(plain->size);
    EXPECT_FALSE(plain->scale);
    EXPECT_FALSE(plain->waitScale) << "the machine's scale applies";
    // Asking for a screenshot or a script is enough to run headless, without --headless.
    EXPECT_TRUE(parsed({"--screenshot", "a.png"}, &problem)->runsHeadless());
    EXPECT_TRUE(parsed({"--script", "a.script"}, &problem)->runsHeadless());
    EXPECT_EQ(parsed({"--open-url", "velmora:spot/12"}, &problem)->openUrl, "velmora:spot/12");
}

TEST(HostOptionsTest, RefusesWrongCommandLines) {
    // The last three --wait-scale cases also name a script; without one they would be refused for
    // the missing --script run, as in the case before them, and the range would go untested. In
    // the same way the payload {} is acceptable by itself, so that case is refused for the
    // combination with --open-url.
    const struct {
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {{"--fly"}, "unknown option --fly"},
        {{"spot"}, "unexpected argument \"spot\""},
        {{"--home"}, "--home needs a value"},
        {{"--headless=yes"}, "unknown option --headless"},
        {{"--server", "ftp://example.org/"}, "http:// or https://"},
        {{"--server", "http://"}, "http:// or https://"},
        {{"--device", "watch"}, "phone or tablet"},
        {{"--size", "320"}, "WIDTHxHEIGHT"},
        {{"--size", "0x568"}, "WIDTHxHEIGHT"},
        {{"--size", "320.5x568"}, "WIDTHxHEIGHT"},
        {{"--size", "320x99999"}, "WIDTHxHEIGHT"},
        {{"--scale", "1.5"}, "1, 2 or 3"},
        {{"--scale", "two"}, "1, 2 or 3"},
        {{"--orientation", "upside-down"}, "portrait or landscape"},
        {{"--open-url", ""}, "the address is empty"},
        {{"--push", "{\"aps\":"}, "not JSON"},
        {{"--push", "42"}, "not a JSON dictionary"},
        {{"--open-url", "velmora:spot/1", "--push", "{}"}, "cannot be combined"},
        {{"--virtual-clock"}, "only applies to a --script run"},
        {{"--turn-at-checks"}, "only applies to a --script run"},
        {{"--wait-scale", "3"}, "only applies to a --script run"},
        {{"--script", "a.script", "--wait-scale", "0.5"}, "from 1 to 10"},
        {{"--script", "a.script", "--wait-scale", "11"}, "from 1 to 10"},
        {{"--script", "a.script", "--wait-scale", "fast"}, "from 1 to 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // A fresh string per case keeps a reason left by an earlier case from satisfying the
        // search.
        std::string problem;
        EXPECT_FALSE(parsed(c.arguments, &problem));
        // The reason need only occur somewhere in the problem, so the wording around it is free to
        // change.
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
}

} // namespace host_options_test
