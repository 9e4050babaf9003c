#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "platform/foundation/AtomicFile.h"
#include "support/ProcessField.h"
#include "support/RawReplyServer.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace banner_load_limits_test {

using velmora::test::ChildProcess;
using velmora::test::RawReplyServer;

// What the engine's network process holds at most while the banner's
// script is hostile: some forty megabytes at work, the proxy's limit of
// sixteen on top, and room to spare on a busy machine.
constexpr long kNetworkProcessBoundKilobytes = 200 * 1024;
// Far more than the engine's limit of a reply.
constexpr std::size_t kHostileBytes = 1ull << 30;

long parentOf(int pid) {
    const std::string text = velmora::test::processField(std::to_string(pid), "status", "PPid");
    return text.empty() ? -1 : std::stol(text);
}

// The peak resident size (kB) of the velmora this test runs and of the
// engine's processes it starts, as high as any look has seen.
struct Peaks {
    long velmora = 0;
    long webProcess = 0;
    long networkProcess = 0;

    void look() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            const int pid = std::stoi(name);
            std::ifstream comm("/proc/" + name + "/comm");
            std::string program;
            std::getline(comm, program);
            long* peak = nullptr;
            if (program == "velmora" && parentOf(pid) == ::getpid()) {
                peak = &velmora;
            } else if (parentOf(static_cast<int>(parentOf(pid))) == ::getpid()) {
                peak = program == "WPEWebProcess"     ? &webProcess
                       : program == "WPENetworkProce" ? &networkProcess
                                                      : nullptr;
            }
            // The high-water mark keeps the peak between two looks.
            const std::string highWater =
                peak ? velmora::test::processField(std::to_string(pid), "status", "VmHWM") : std::string();
            if (!highWater.empty()) {
                *peak = std::max(*peak, std::stol(highWater));
            }
        }
    }
};

class BannerLoadLimitsTest : public velmora::test::StandinServerTest {
protected:
    // Runs velmora through `script` with the advertising service at
    // `adService` (and the help site at `helpSite`, when given), noting
    // meanwhile the peaks of its processes.
    ChildProcess runWithAdService(const std::string& adService, const std::string& script,
                                  const std::string& helpSite = {}) {
        const auto folder = velmora::test::TempHome::makeTemporaryFolder("velmora-banner");
        EXPECT_TRUE(fnd::AtomicFile::write(folder / "test.script", script));
        std::vector<std::string> environment = ChildProcess::environmentOfThisProcess();
        environment.push_back("VELMORA_AD_SERVICE_ADDRESS=" + adService);
        if (!helpSite.empty()) {
            environment.push_back("VELMORA_HELP_HOST=" + helpSite);
        }
        auto run = std::async(std::launch::async, [&] {
            return ChildProcess::run(VELMORA_HOST_PROGRAM,
                                     {"--headless", "--script", (folder / "test.script").string(), "--home",
                                      (folder / "home").string(), "--server", server().baseAddress()},
                                     180, environment);
        });
        while (run.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
            peaks.look();
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return run.get();
    }

    Peaks peaks;
};

// The banner's page loads the advertising service's script in the engine:
// an endless or a compressed bomb of a script is cut at the limit, the page
// stops and says why, and the engine's network process stays small.
TEST_F(BannerLoadLimitsTest, AHostileAdScriptStopsTheBannerAndTheEngineStaysBounded) {
    struct Case {
        const char* name;
        std::function<RawReplyServer::Reply()> reply;
    };
    const Case cases[] = {
        {"an endless script", [] { return RawReplyServer::endlessChunkedBody(kHostileBytes); }},
        {"a gzip bomb",
         [] { return RawReplyServer::gzipEncoded(RawReplyServer::gzipOfZeros(kHostileBytes)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer hostile(c.reply());
        peaks = {};

        const auto run = runWithAdService(hostile.baseAddress(), "wait label menu_button 60\nadvance 15\n");

        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_NE(run.errors.find("gampad/google_service.js: the reply is larger than"), std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.find("stopped loading"), std::string::npos) << run.errors;
        EXPECT_GT(peaks.networkProcess, 0) << "the engine's network process was seen";
        EXPECT_LT(peaks.networkProcess, kNetworkProcessBoundKilobytes) << "kB at the peak";
        EXPECT_LT(hostile.bytesSent(), kHostileBytes / 8) << "the engine stopped reading";
    }
}

// What a part of the hostile banner below brings: just under the engine's
// limit of a reply.
constexpr std::size_t kPartBytes = (16u << 20) - (64u << 10);
constexpr int kPartsOfEachKind = 300;
// What no process of the application may pass while it shows that banner.
constexpr long kProcessBoundKilobytes = 400 * 1024;

// The advertising service's script asks for hundreds of pictures and
// hundreds of data each just within the limit of a reply, and keeps them
// all; the pictures' replies say their length, the data's do not.
RawReplyServer::Reply manyPartsEachWithinTheLimit() {
    return [](RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        const std::string& head = connection.head();
        if (head.find(" /gampad/") != std::string::npos) {
            const std::string script =
                "var kept = [];"
                "for (var part = 0; part < " +
                std::to_string(kPartsOfEachKind) +
                "; ++part) {"
                "  var picture = new Image(); picture.src = '/picture/' + part + '.png'; kept.push(picture);"
                "  fetch('/data/' + part).then(function (reply) { return reply.arrayBuffer(); })"
                "    .then(function (data) { kept.push(data); });"
                "}";
            connection.send("HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nContent-Length: " +
                            std::to_string(script.size()) + "\r\nConnection: close\r\n\r\n" + script);
            return;
        }
        const bool chunked = head.find(" /data/") != std::string::npos;
        if (!connection.send(chunked
                                 ? std::string("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                               "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n")
                                 : "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                       std::to_string(kPartBytes) + "\r\nConnection: close\r\n\r\n")) {
            return;
        }
        const std::string piece(64u << 10, '\0');
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        const std::string chunk = size + piece + "\r\n";
        for (std::size_t sent = 0; sent < kPartBytes; sent += piece.size()) {
            if (!connection.send(chunked ? chunk : piece)) {
                return;
            }
        }
        if (chunked) {
            connection.send("0\r\n\r\n");
        }
    };
}

// Each part within the limit, the page as a whole is not: it stops loading
// and says so, and no process of the application grows past a bound.
TEST_F(BannerLoadLimitsTest, ABannerOfManyPartsEachWithinTheLimitStopsAndNoProcessGrowsPastItsBound) {
    RawReplyServer hostile(manyPartsEachWithinTheLimit());

    const auto run = runWithAdService(hostile.baseAddress(), "wait label menu_button 60\nsettle 60\n");

    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.errors.find("stopped loading"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("parts come to more than"), std::string::npos) << run.errors;
    EXPECT_GT(peaks.webProcess, 0) << "the engine's web process was seen";
    EXPECT_LT(peaks.velmora, kProcessBoundKilobytes) << "kB at velmora's peak";
    EXPECT_LT(peaks.webProcess, kProcessBoundKilobytes) << "kB at the web process's peak";
    EXPECT_LT(peaks.networkProcess, kProcessBoundKilobytes) << "kB at the network process's peak";
    EXPECT_LT(hostile.bytesSent(), 2 * kPartsOfEachKind * kPartBytes / 16) << "the engine stopped asking";
}

// A reply for `connection` with `body`, its length said.
bool sendWhole(RawReplyServer::Connection& connection, const std::string& type, const std::string& body) {
    return connection.send("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// The steps of a fresh install up to the map.
constexpr const char* kFirstRun =
    "settle 60\nwait Kite 30\ntap Kite\ntap Done\nwait label menu_button 30\nsettle 30\n";

// The help site and the advertising service are one hostile server. Each
// banner asks for a part that stops coming, and lets go of it soon (as the
// banner goes when the help page opens). The help page's picture comes once
// the banner parts the server was still sending when the help page asked
// for it have ended: only the banner's loads go with the banner.
TEST_F(BannerLoadLimitsTest, ABannerPartLetGoOfStopsNoPageLoadingFromItsServerLater) {
    std::mutex lock;
    std::condition_variable changed;
    int partsUnderWay = 0;
    int partsEnded = 0;
    RawReplyServer hostile([&](RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        const std::string& head = connection.head();
        if (head.find("/gampad/google_service.js") != std::string::npos) {
            sendWhole(connection, "text/javascript",
                      "var stop = new AbortController(); fetch('/hx/big/f6', {signal: stop.signal})"
                      ".catch(function () {}); setTimeout(function () { stop.abort(); }, 1000);");
        } else if (head.find(" /hx/big/f6") != std::string::npos) {
            {
                std::scoped_lock held(lock);
                ++partsUnderWay;
            }
            connection.send("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 64\r\n\r\nstalls");
            connection.waitForHangUp();
            std::scoped_lock held(lock);
            --partsUnderWay;
            ++partsEnded;
            changed.notify_all();
            return;
        } else if (head.find(" /forums") != std::string::npos) {
            sendWhole(connection, "text/html", "<title>Help / FAQ</title><img src=\"/help.png\">");
        } else if (head.find(" /help.png") != std::string::npos) {
            {
                // The limit only catches a hang.
                std::unique_lock held(lock);
                const int endedBefore = partsEnded;
                changed.wait_for(held, std::chrono::minutes(3),
                                 [&] { return partsUnderWay == 0 || partsEnded > endedBefore; });
            }
            sendWhole(connection, "image/png", "help");
        }
        connection.waitForHangUp();
    });
    std::string helpSite = hostile.baseAddress();
    helpSite.pop_back();

    const auto run = runWithAdService(hostile.baseAddress(),
                                      std::string(kFirstRun) +
                                          "tap label menu_button\n"
                                          "settle 10\n"
                                          "tap \"Setup & Help\"\n"
                                          "wait \"Help / FAQ\" 30\n"
                                          // The banner of the help rows' screen has
                                          // loaded, its part asked for.
                                          "wait label advertising 30\n"
                                          "tap \"Help / FAQ\"\n"
                                          "wait label Refresh 30\n"
                                          "settle 60\n"
                                          "expect \"Help / FAQ\"\n",
                                      helpSite);

    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_GT(partsEnded, 0) << "the banners asked for their part";
    EXPECT_EQ(run.errors.find("the page " + helpSite + "/forums stopped loading"), std::string::npos)
        << run.errors;
}

// The banner's script asks for a part far too large, and once that fails,
// for two hundred parts from another host, each within the limit of a
// reply. The banner stops at the first and asks nothing more of any server.
TEST_F(BannerLoadLimitsTest, ABannerStoppedAtALimitAsksForNothingMore) {
    std::atomic<int> partsAsked{0};
    RawReplyServer hostile([&partsAsked](RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        const std::string& head = connection.head();
        if (head.find("/gampad/google_service.js") != std::string::npos) {
            sendWhole(connection, "text/javascript",
                      "var kept = []; var broken = new Image(); broken.onerror = function () {"
                      "  for (var part = 0; part < 200; ++part) {"
                      "    var picture = new Image();"
                      "    picture.src = 'http://localhost:' + location.port + '/hx/big/' + part;"
                      "    kept.push(picture);"
                      "  }"
                      "}; broken.src = '/hx/too-large';");
        } else if (head.find(" /hx/too-large") != std::string::npos) {
            connection.send("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 2147483648\r\n\r\n");
        } else if (head.find(" /hx/big/") != std::string::npos) {
            ++partsAsked;
            if (connection.send("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                std::to_string(kPartBytes) + "\r\n\r\n")) {
                const std::string piece(64u << 10, '\0');
                for (std::size_t sent = 0; sent < kPartBytes && connection.send(piece); sent += piece.size()) {
                }
            }
        }
        connection.waitForHangUp();
    });

    const auto run = runWithAdService(hostile.baseAddress(), kFirstRun);

    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.errors.find("/hx/too-large: the reply is larger than"), std::string::npos) << run.errors;
    EXPECT_EQ(partsAsked, 0) << "parts fetched after the banner stopped";
    EXPECT_LT(hostile.bytesSent(), kPartBytes);
    EXPECT_GT(peaks.networkProcess, 0) << "the engine's network process was seen";
    EXPECT_LT(peaks.networkProcess, kProcessBoundKilobytes) << "kB at the network process's peak";
}

// The web process's bound of its own memory
// (WebEngine::kWebProcessMemoryLimitMegabytes), the libraries and fonts it
// shares (some 130 MB), and what a script may take on top between two looks
// of the watch that ends it, on a busy machine.
constexpr long kWebProcessPeakBoundKilobytes = 600 * 1024;

// A banner whose script takes memory in a loop that never yields while the
// banner loads: its web process is ended near its bound, and the banner
// shows why it stopped.
TEST_F(BannerLoadLimitsTest, ABannerWhoseScriptNeverYieldsHasItsWebProcessEndedNearItsBound) {
    RawReplyServer hostile([](RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        if (connection.head().find("/gampad/google_service.js") != std::string::npos) {
            // A gigabyte at the most, so that the loop ends however it goes.
            sendWhole(connection, "text/javascript",
                      "var kept = []; for (var step = 0; step < 1024; ++step) {"
                      " kept.push(new Float64Array(1 << 17).fill(step)); }");
        }
        connection.waitForHangUp();
    });

    const auto run = runWithAdService(hostile.baseAddress(),
                                      std::string(kFirstRun) +
                                          // The banner shows once it has loaded or stopped.
                                          "wait label advertising 30\n"
                                          "expect-match \"The page stopped loading: .*: its web process needed more "
                                          "than [0-9]+ MB\"\n");

    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_GT(peaks.webProcess, 0) << "the engine's web process was seen";
    EXPECT_LT(peaks.webProcess, kWebProcessPeakBoundKilobytes) << "kB at the web process's peak";
}

// Every file below `folder` with its size, by its path inside.
std::map<std::string, std::uintmax_t> filesBelow(const std::filesystem::path& folder) {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.emplace(entry.path().lexically_relative(folder).string(), entry.file_size());
        }
    }
    return files;
}

// The engine keeps compiled shaders in the home's caches, where the graphics
// library makes a folder of its own with an index it maps for writing: a
// link put where their folder goes, or anywhere below it, must not send them
// out of the home, and the application says why they are not kept.
TEST_F(BannerLoadLimitsTest, TheEnginesCacheFolderIsNeverReachedThroughALink) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path& caches, const fs::path& outside)> plant;
        const char* report;
    };
    const auto shaderCache = [](const fs::path& caches) {
        const auto folder = caches / "WebKit" / "shaders" / "mesa_shader_cache";
        fs::create_directories(folder);
        for (auto made = folder; made != caches; made = made.parent_path()) {
            fs::permissions(made, fs::perms::owner_all);
        }
        return folder;
    };
    const Case cases[] = {
        {"the engine's folder a link",
         [](const fs::path& caches, const fs::path& outside) {
             fs::create_directory_symlink(outside, caches / "WebKit");
         },
         "WebKit cannot hold the application's data"},
        {"the graphics library's folder a link",
         [&](const fs::path& caches, const fs::path& outside) {
             const auto folder = shaderCache(caches);
             fs::remove(folder);
             fs::create_directory_symlink(outside, folder);
         },
         "mesa_shader_cache is a link"},
        {"its index a link",
         [&](const fs::path& caches, const fs::path& outside) {
             fs::create_symlink(outside / "kept", shaderCache(caches) / "index");
         },
         "mesa_shader_cache/index is a link"},
        {"its index another name of a file elsewhere",
         [&](const fs::path& caches, const fs::path& outside) {
             fs::create_hard_link(outside / "kept", shaderCache(caches) / "index");
         },
         "mesa_shader_cache/index has another name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = velmora::test::TempHome::makeTemporaryFolder("velmora-engine-cache");
        const auto outside = velmora::test::TempHome::makeTemporaryFolder("velmora-outside");
        const auto caches = folder / "home" / "Library" / "Caches";
        fs::create_directories(caches);
        for (const auto& made : {folder / "home", folder / "home" / "Library", caches}) {
            fs::permissions(made, fs::perms::owner_all);
        }
        EXPECT_TRUE(fnd::AtomicFile::write(outside / "kept", ""));
        c.plant(caches, outside);
        EXPECT_TRUE(fnd::AtomicFile::write(folder / "test.script", "wait label menu_button 60\nsettle\n"));

        const auto run =
            ChildProcess::run(VELMORA_HOST_PROGRAM,
                              {"--headless", "--script", (folder / "test.script").string(), "--home",
                               (folder / "home").string(), "--server", server().baseAddress()},
                              180);

        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(filesBelow(outside), (std::map<std::string, std::uintmax_t>{{"kept", 0}}))
            << "nothing written where the link leads";
        EXPECT_NE(run.errors.find(c.report), std::string::npos) << run.errors;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::remove_all(outside, ignored);
    }
}

} // namespace banner_load_limits_test
