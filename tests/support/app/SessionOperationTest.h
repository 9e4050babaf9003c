#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/app/RecordingApplicationServices.h"
#include "tools/standin-server/Request.h"

namespace velmora::test {

// A test of the session and member operations: a fresh data home, the
// stand-in server, and recording application services installed for the
// length of the test. The facade's account state is reset afterwards, once
// every queued operation has finished.
class SessionOperationTest : public StandinServerTest {
protected:
    static constexpr const char* kRiderUsername = "rider@example.com";
    static constexpr const char* kRiderPassword = "offshore-2014";
    static constexpr std::uint64_t kRiderDevice = 3101;
    // 64 hexadecimal digits, as the platform gives push tokens.
    static const std::string kPushToken;

    void SetUp() override;
    void TearDown() override;

    // Pumps the main loop until the delegate has heard `count` callbacks.
    [[nodiscard]] bool waitForEvents(std::size_t count);
    [[nodiscard]] bool waitForEvents(const RecordingSessionDelegate& recorder, std::size_t count);
    // Pumps until the facade's queue is empty.
    [[nodiscard]] bool waitForIdleQueue();

    // A new session at the stand-in, stored as "tl_token".
    std::string storeNewToken();
    // The same, signed in to the account.
    std::string storeSignedInToken(const std::string& username);

    // What the stand-in received for a method ("session/checkToken").
    std::vector<standin::Request> received(const std::string& serviceAndMethod);
    std::size_t receivedCount(const std::string& serviceAndMethod);
    static std::string restPath(const std::string& serviceAndMethod);

    TempHome home;
    std::shared_ptr<RecordingApplicationServices> services;
    std::shared_ptr<RecordingSessionDelegate> delegate;
};

} // namespace velmora::test
