#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ChildProcess.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/graphics/Image.h"
#include "support/RawReplyServer.h"
#include "support/ScopedUmask.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Server.h"

namespace startup_test {

constexpr const char* kGetTokenPath = "/krengine/rest/session/getToken";
constexpr const char* kCheckTokenPath = "/krengine/rest/session/checkToken";

// The velmora program against the in-process stand-in, each test with data
// homes of its own: launches as a user would see them.
class StartupTest : public velmora::test::StandinServerTest {
protected:
    void SetUp() override {
        StandinServerTest::SetUp();
        folder_ = velmora::test::TempHome::makeTemporaryFolder("velmora-startup");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        StandinServerTest::TearDown();
    }

    std::filesystem::path homeNamed(const std::string& name) const { return folder_ / name; }

    // Runs `script` in the data home `home`; a virtual clock unless told.
    velmora::test::ChildProcess launch(const std::filesystem::path& home, const std::string& script,
                                       bool virtualClock = true) {
        const auto file = folder_ / "startup.script";
        EXPECT_TRUE(fnd::AtomicFile::write(file, script));
        std::vector<std::string> arguments{
            "--headless",  "--script", file.string(),         "--out", (folder_ / "out").string(), "--home",
            home.string(), "--server", server().baseAddress()};
        if (virtualClock) {
            arguments.push_back("--virtual-clock");
        }
        auto run = velmora::test::ChildProcess::run(VELMORA_HOST_PROGRAM, arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        return run;
    }

    // The settings suite the application left in `home`.
    static nlohmann::json storedSettings(const std::filesystem::path& home) {
        std::ifstream file(home / "Library" / "Preferences" / "group.com.velmora.json");
        auto settings = nlohmann::json::parse(file, nullptr, false);
        return settings.is_object() ? settings : nlohmann::json::object();
    }

    static std::string storedToken(const std::filesystem::path& home) {
        const auto settings = storedSettings(home);
        const auto token = settings.find("tl_token");
        return token != settings.end() && token->is_string() ? token->get<std::string>() : std::string();
    }

    // The splash is plain red where the spinner sits.
    bool splashShows(const std::string& screenshot) const {
        const auto image = gfx::Image::fromFile(folder_ / "out" / screenshot);
        EXPECT_TRUE(image) << screenshot;
        if (!image) {
            return false;
        }
        // The launch picture shades from top to bottom only, so one row of
        // it has one colour whatever the screen's size.
        const auto splash =
            gfx::Image::fromFile(fnd::Bundle::resourcesDirectory() / "images" / "Default.png");
        EXPECT_TRUE(splash);
        if (!splash) {
            return false;
        }
        const auto expected = splash->colorAtPixel(splash->pixelWidth() / 2, splash->pixelHeight() * 3 / 4);
        const auto colour = image->colorAtPixel(image->pixelWidth() / 2, image->pixelHeight() * 3 / 4);
        const auto near = [](double a, double b) { return std::abs(a - b) < 0.02; };
        return near(colour.red(), expected.red()) && near(colour.green(), expected.green()) &&
               near(colour.blue(), expected.blue());
    }

    std::filesystem::path folder_;
};

TEST_F(StartupTest, AFreshInstallReachesTheMapWithATokenAndTheSplashGone) {
    const auto home = homeNamed("fresh");
    const auto run = launch(home, R"(settle
# no primary activity yet: the setup wizard covers the map
wait Kite
tap Kite
tap Done
wait label menu_button
settle
screenshot fresh.png
)");
    EXPECT_FALSE(splashShows("fresh.png"));
    EXPECT_FALSE(storedToken(home).empty());
    EXPECT_EQ(server().requestCount(kGetTokenPath), 1u);

    const auto settings = storedSettings(home);
    EXPECT_EQ(settings.value("activeMenuId", 0), 8);
    EXPECT_EQ(settings.value("radar_layer", 0), 1);
    EXPECT_EQ(settings.value("sst_layer", 0), 1);
    EXPECT_EQ(settings.value("sort_favorite", 0), 5);
    EXPECT_EQ(settings.value("widget_profile_id", 0), -1);
    EXPECT_EQ(settings.value("custom_url_prefix", ""), "velmora");
    EXPECT_EQ(settings.value("deliveredMessagesArray", nlohmann::json()), nlohmann::json::array());
    // The first activation asked for the newest sea-temperature date.
    EXPECT_TRUE(settings.contains("sst_date")) << settings.dump();
}

// The web engine keeps its caches in the data home, made by libraries and by
// its own helper process, which take the file-creation mask velmora hands
// them: even when the user's own mask leaves everything open, they are the
// user's alone.
TEST_F(StartupTest, WhatLibrariesAndHelpersWriteInTheHomeIsTheUsersAlone) {
    const auto home = homeNamed("private");
    {
        velmora::test::ScopedUmask open(0000);
        launch(home, "settle\nwait Kite\n");
    }
    const auto engineCaches = home / "Library" / "Caches" / "WebKit";
    ASSERT_TRUE(std::filesystem::is_directory(engineCaches)) << "the banner's page started the web engine";
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        const bool folder = entry.is_directory();
        EXPECT_EQ(velmora::test::permissionsOf(entry.path()), folder ? 0700 : 0600) << entry.path();
        ++entries;
    }
    EXPECT_GT(entries, 5u);
}

// Links left inside the home are not followed by the running application:
// no reply is cached where a folder link leads, no file is read where a file
// link leads, and the application runs all the same.
TEST_F(StartupTest, LinksPlantedInTheHomeAreNotFollowed) {
    const auto home = homeNamed("planted");
    const auto elsewhere = folder_ / "elsewhere";
    ASSERT_TRUE(fnd::PrivateFiles::createFolders(elsewhere / "cache"));
    ASSERT_TRUE(fnd::PrivateFiles::createFolders(home / "Library" / "Caches"));
    ASSERT_TRUE(fnd::PrivateFiles::createFolders(home / "Documents"));
    std::filesystem::create_directory_symlink(elsewhere / "cache", home / "Library" / "Caches" / "HTTPCache");
    // Read, it would be found damaged and the link moved aside.
    ASSERT_TRUE(fnd::AtomicFile::write(elsewhere / "kestal.cache", "not an archive"));
    std::filesystem::create_symlink(elsewhere / "kestal.cache", home / "Documents" / "kestal.cache");

    const auto run = launch(home, "settle\nwait Kite\ntap Kite\ntap Done\nwait label menu_button\nsettle\n");

    EXPECT_FALSE(storedToken(home).empty()) << "the application ran";
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere / "cache")) << "replies cached through the link";
    EXPECT_EQ(fnd::AtomicFile::read(elsewhere / "kestal.cache"), "not an archive");
    for (const auto& entry : std::filesystem::directory_iterator(home / "Documents")) {
        EXPECT_EQ(entry.path().filename().string().find("kestal.cache.corrupt"), std::string::npos)
            << "read through the link";
    }
    EXPECT_NE(run.errors.find("HTTPCache cannot hold the application's data"), std::string::npos)
        << run.errors;
}

// A write of the settings killed before its rename leaves its copy of them,
// token and all, which after a sign-out would keep the account's token for
// good: the next launch removes it.
TEST_F(StartupTest, WhatAKilledSettingsWriteLeftIsRemovedAtTheNextLaunch) {
    const auto home = homeNamed("killed");
    const auto preferences = home / "Library" / "Preferences";
    ASSERT_TRUE(fnd::PrivateFiles::createFolders(preferences));
    const auto leftover = preferences / "group.com.velmora.json.tmp-k3j4h5g6";
    ASSERT_TRUE(fnd::AtomicFile::write(leftover, R"({"tl_token": "0123456789abcdef"})"));

    launch(home, "settle\n");

    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_FALSE(storedToken(home).empty()) << "the application ran";
}

TEST_F(StartupTest, ASecondLaunchChecksTheStoredToken) {
    const auto home = homeNamed("again");
    launch(home, "settle\nwait Kite\ntap Kite\ntap Done\nsettle\n");
    const auto token = storedToken(home);
    ASSERT_FALSE(token.empty());
    const auto checksBefore = server().requestCount(kCheckTokenPath);

    // On the real clock: the start-up thread waits for the push registration
    // in real time before it checks.
    launch(home, "wait label menu_button\nsettle\nadvance 1\nsettle\nscreenshot again.png\n", false);
    EXPECT_EQ(server().requestCount(kGetTokenPath), 1u) << "the stored token is kept";
    EXPECT_GT(server().requestCount(kCheckTokenPath), checksBefore);
    EXPECT_EQ(storedToken(home), token);
    EXPECT_FALSE(splashShows("again.png"));
}

TEST_F(StartupTest, AnActivationChecksTheTokenOnlyMoreThanAMinuteAfterTheResignation) {
    std::size_t checksAfter59 = 0;
    for (const int seconds : {59, 61}) {
        SCOPED_TRACE(seconds);
        const auto home = homeNamed("active-" + std::to_string(seconds));
        const auto before = server().requestCount(kCheckTokenPath);
        launch(home, "settle\nwait Kite\ntap Kite\ntap Done\nsettle\nresign\nadvance " +
                         std::to_string(seconds) + "\nactivate\nsettle\n");
        const auto checks = server().requestCount(kCheckTokenPath) - before;
        if (seconds == 59) {
            checksAfter59 = checks;
        } else {
            EXPECT_EQ(checks, checksAfter59 + 1);
        }
    }
}

TEST_F(StartupTest, OfflineAtTheFirstLaunchTheTokenArrivesOnceTheServerAnswers) {
    const auto home = homeNamed("offline");
    standin::Fault down;
    down.dropConnection = true;
    down.times = 1;
    server().injectFault(kGetTokenPath, down);
    launch(home, R"(settle
screenshot offline.png
advance 6
settle
wait Kite
tap Kite
tap Done
wait label menu_button
settle
screenshot online.png
)");
    EXPECT_TRUE(splashShows("offline.png")) << "no token, so the splash stays";
    EXPECT_FALSE(splashShows("online.png"));
    EXPECT_EQ(server().requestCount(kGetTokenPath), 2u);
    EXPECT_FALSE(storedToken(home).empty());
}

} // namespace startup_test

namespace startup_test {

// Addresses another program opens while the map is on screen: each good one
// shows its screen over the map, each bad one leaves the map as it is.
TEST_F(StartupTest, VelmoraAddressesShowTheirScreenOrChangeNothing) {
    struct Case {
        const char* address;
        // Text of the screen the address opens; empty: nothing opens.
        const char* shows;
    };
    const Case cases[] = {
        {"velmora:spot/12", "Wind Graph"},
        {"velmora:favspot/3", "Wind Graph"},
        {"velmora:profile/5", "Favorites"},
        {"velmora:map/95/0/10/obs", ""},
        {"velmora:map/45.7/-181/10/obs", ""},
        {"velmora:map/45.7/-121.5/21/obs", ""},
        {"velmora:spot/-3", ""},
        {"velmora:spot/abc", ""},
        {"velmora:profile/0", ""},
        {"velmora://spot/12", ""},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto home = homeNamed("url-" + std::to_string(run++));
        const auto result = launch(
            home,
            std::string("settle\nwait Kite\ntap Kite\ntap Done\nwait label menu_button\nsettle\nopen-url ") +
                c.address + "\nsettle\ndump\n");
        const auto window = result.output.find("Window (");
        ASSERT_NE(window, std::string::npos) << result.output;
        const auto screen = result.output.substr(window);
        for (const char* text : {"Wind Graph", "Favorites"}) {
            const bool expected = std::string(c.shows) == text;
            EXPECT_EQ(screen.find(std::string("\"") + text + "\"") != std::string::npos, expected) << text;
        }
        if (std::string(c.shows).empty()) {
            EXPECT_NE(screen.find("label=\"menu_button\""), std::string::npos) << "the map stays";
        }
    }
}

// The exit handlers take libcurl's TLS library down; a worker that starts or
// runs a transfer then crashed the process. A server that hangs up on every
// handshake keeps transfers starting until the very end.
TEST_F(StartupTest, EndingWhileTransfersToAFailingTlsServerRunDoesNotCrash) {
    velmora::test::RawReplyServer hangingUp(velmora::test::RawReplyServer::hangUp());
    std::string secure = hangingUp.baseAddress();
    secure.replace(0, 4, "https");
    const auto script = folder_ / "brief.script";
    ASSERT_TRUE(fnd::AtomicFile::write(script, "advance 1\n"));
    // A crash came in most runs, not all: a few runs make a pass by luck unlikely.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto run = velmora::test::ChildProcess::run(
            VELMORA_HOST_PROGRAM, {"--headless", "--script", script.string(), "--home",
                                   homeNamed("tls-" + std::to_string(attempt)).string(), "--server", secure});
        EXPECT_EQ(run.exitStatus, 0) << "ended by a signal or failed:\n" << run.errors;
    }
    EXPECT_GT(hangingUp.connectionCount(), 0u);
}

// The data home holds the session token: with nowhere of the user's own to
// keep it, the program says so instead of falling back to a shared folder.
TEST_F(StartupTest, TheDataHomeComesFromTheUsersOwnFoldersOrTheProgramStops) {
    const auto runtime = folder_ / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto script = folder_ / "settle.script";
    ASSERT_TRUE(fnd::AtomicFile::write(script, "settle\n"));
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        int exitStatus;
        std::string said;
    };
    const Case cases[] = {
        {"none at all", {"PATH=/usr/bin:/bin"}, 1, "no data home"},
        {"the session's runtime folder",
         {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtime.string()},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run =
            velmora::test::ChildProcess::run(VELMORA_HOST_PROGRAM,
                                             {"--headless", "--virtual-clock", "--script", script.string(),
                                              "--server", server().baseAddress()},
                                             velmora::test::ChildProcess::kHangLimitSeconds, c.environment);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.errors;
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    }
    EXPECT_FALSE(storedToken(runtime / "velmora").empty());
}

} // namespace startup_test
