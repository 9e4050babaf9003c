#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "StandinClient.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/SessionService.h"

// Calls of the stand-in's REST methods the way the application makes them,
// shared by the service tests.
namespace standin_rest {

using Params = std::vector<std::pair<std::string, std::string>>;

// The reply of one method, parsed; null when nothing or no JSON came back.
inline nlohmann::json call(int port, const std::string& service, const std::string& method,
                           const Params& params = {}) {
    std::string target = "/krengine/rest/" + service + "/" + method + "?format=json&v=1.3";
    // Values are URL-encoded, but service, method and keys go in as they are and must already be
    // fit for a URL.
    for (const auto& [key, value] : params) {
        target += "&" + key + "=" + httplib::detail::encode_query_param(value);
    }
    auto client = standin_rest::clientFor(port);
    auto answer = client.Get(target);
    // ADD_FAILURE works in a function that returns a value, where the ASSERT macros do not
    // compile. The null returned here becomes -2 in statusOf().
    if (!answer) {
        ADD_FAILURE() << "no reply from " << method;
        return nullptr;
    }
    EXPECT_EQ(answer->status, 200) << method;
    // With exceptions switched off, text that is no JSON gives a discarded value, for which
    // is_object() is false.
    return nlohmann::json::parse(answer->body, nullptr, false);
}

// Gives -2 when the reply is no object or lacks the status or its code. The status itself must be
// an object, as value() throws on other types.
inline int statusOf(const nlohmann::json& reply) {
    if (!reply.is_object() || !reply.contains("status")) {
        return -2;
    }
    return reply["status"].value("status_code", -2);
}

// The rows of a spot table, each as an object keyed by column name.
inline std::vector<nlohmann::json> rowsOf(const nlohmann::json& reply) {
    std::vector<nlohmann::json> rows;
    if (!reply.is_object() || !reply.contains("data_names") || !reply.contains("data_values")) {
        ADD_FAILURE() << "not a spot table: " << reply.dump().substr(0, 200);
        return rows;
    }
    const nlohmann::json& names = reply["data_names"];
    for (const auto& values : reply["data_values"]) {
        EXPECT_EQ(values.size(), names.size()) << "one value per column";
        nlohmann::json row = nlohmann::json::object();
        // Stops at the shorter of the two lists: three names with two values give a row of two
        // keys, next to the failure recorded above.
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
            row[names[i].get<std::string>()] = values[i];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The colour type stays -1 until a header chunk is read, and pixelBytes counts the inflated rows
// with their filter bytes.
struct PngFacts {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = -1;
    std::size_t pixelBytes = 0;
};

// The bytes 00 00 03 C0 give 960. Each goes through unsigned char first, since a signed 0x89 would
// widen to 0xFFFFFF89 and spoil the higher bits. The caller makes sure that four bytes follow the
// offset.
inline std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Walks the chunks with their checksums and inflates the image data with zlib,
// so the encoder is checked by the format rather than by itself.
inline std::optional<PngFacts> readPng(const std::string& png) {
    if (png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) {
        return std::nullopt;
    }
    PngFacts facts;
    std::string compressed;
    std::size_t at = 8;
    // Twelve bytes surround the data of a chunk: length, type and checksum, four each.
    while (at + 12 <= png.size()) {
        std::uint32_t length = bigEndian(png, at);
        if (at + 12 + length > png.size()) {
            return std::nullopt;
        }
        std::string type = png.substr(at + 4, 4);
        std::string data = png.substr(at + 8, length);
        // The checksum covers the type and the data but not the length field, hence the start at
        // offset 4.
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + at + 4), 4 + length);
        if (crc != bigEndian(png, at + 8 + length)) {
            return std::nullopt;
        }
        if (type == "IHDR") {
            facts.width = bigEndian(data, 0);
            facts.height = bigEndian(data, 4);
            facts.colourType = static_cast<unsigned char>(data[9]);
        } else if (type == "IDAT") {
            // The image data is one zlib stream that may be split over several chunks, so the
            // parts are joined before inflating.
            compressed += data;
        } else if (type == "IEND") {
            // Room for the largest rows: four bytes a pixel and a filter byte.
            std::string pixels((static_cast<std::size_t>(facts.width) * 4 + 1) * facts.height + 1, '\0');
            // Holds the capacity going in and the inflated size coming out. An 8-bit RGB image of
            // 10 by 2 has room for 83 bytes and reports (10 * 3 + 1) * 2 = 62.
            uLongf size = pixels.size();
            if (uncompress(reinterpret_cast<Bytef*>(pixels.data()), &size,
                           reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK) {
                return std::nullopt;
            }
            facts.pixelBytes = size;
            return facts;
        }
        at += 12 + length;
    }
    // The chunks ran out before an IEND, as in a truncated file.
    return std::nullopt;
}

// A stand-in server whose test holds one anonymous and one signed-in session
// of the seeded account "tester".
class SignedInTest : public velmora::test::StandinServerTest {
protected:
    static constexpr const char* kUsername = "tester";
    static constexpr std::uint64_t kMasterProfile = 501;
    static constexpr std::uint64_t kOtherUsersProfile = 601;
    static constexpr std::uint64_t kDevice = 3001;

    // A failed sign-in is fatal here, so googletest skips the test body. The guest's token is
    // issued but not signed in.
    void SetUp() override {
        StandinServerTest::SetUp();
        guest_ = session().issueToken();
        user_ = session().issueToken();
        ASSERT_TRUE(session().signIn(user_, kUsername));
    }

    // The parameters are taken by value, so adding the token leaves the caller's list alone.
    nlohmann::json asUser(const std::string& service, const std::string& method, Params params = {}) {
        params.emplace_back("tl_token", user_);
        return call(server().port(), service, method, params);
    }

    nlohmann::json asGuest(const std::string& service, const std::string& method, Params params = {}) {
        params.emplace_back("tl_token", guest_);
        return call(server().port(), service, method, params);
    }

    nlohmann::json withToken(const std::string& token, const std::string& service, const std::string& method,
                             Params params = {}) {
        params.emplace_back("tl_token", token);
        return call(server().port(), service, method, params);
    }

    const std::string& guestToken() const { return guest_; }
    const std::string& userToken() const { return user_; }

private:
    std::string guest_;
    std::string user_;
};

} // namespace standin_rest
