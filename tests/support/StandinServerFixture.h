#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "tools/standin-server/Server.h"
#include "tools/standin-server/SessionService.h"

namespace velmora::test {

// The stand-in server with every service and the sample data set, on a free
// loopback port. While it lives, fnd::AppConfig's server base address points
// at it, and the session service accepts exactly fnd::AppConfig's API key.
class StandinServer {
public:
    StandinServer();
    // Stops the server and gives the base address its previous value.
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    standin::Server& server() { return *server_; }
    standin::SessionService& session() { return *session_; }

private:
    std::unique_ptr<standin::Server> server_;
    std::shared_ptr<standin::SessionService> session_;
    std::string previousBaseAddress_;
};

// Runs the main loop until `count` requests are held by a fault
// (standin::Fault::held), then lets them go on: a reply that arrives only
// once the test has seen what comes before it, however slow the machine.
// False when they were not all held within the main loop's hang limit (they
// are let go all the same).
[[nodiscard]] bool releaseOnceHeld(standin::Server& server, std::size_t count = 1);

// A test that talks to a fresh stand-in server (see StandinServer).
class StandinServerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    standin::Server& server() { return standin_->server(); }
    standin::SessionService& session() { return standin_->session(); }

private:
    std::unique_ptr<StandinServer> standin_;
};

} // namespace velmora::test
