#include "support/StandinServerFixture.h"

#include "platform/foundation/AppConfig.h"
#include "platform/foundation/MainLoop.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/ServiceCatalog.h"

namespace velmora::test {

namespace {

// Puts the value back through its own source where that gives the same
// address, so that a base address from the environment or config.json does
// not turn into an override that outlives the test.
void restoreServerBaseAddress(const std::string& previous) {
    fnd::AppConfig::setServerBaseAddress("");
    if (fnd::AppConfig::serverBaseAddress() != previous) {
        fnd::AppConfig::setServerBaseAddress(previous);
    }
}

} // namespace

StandinServer::StandinServer()
    : server_(std::make_unique<standin::Server>()),
      previousBaseAddress_(fnd::AppConfig::serverBaseAddress()) {
    standin::ServiceCatalog::installAll(*server_, standin::DataSet());
    session_ = server_->service<standin::SessionService>();
    session_->setAcceptedApiKey(fnd::AppConfig::apiKey());
    if (!server_->start()) {
        ADD_FAILURE() << "the stand-in server did not start";
    }
    fnd::AppConfig::setServerBaseAddress(server_->baseAddress());
}

StandinServer::~StandinServer() {
    server_->stop();
    restoreServerBaseAddress(previousBaseAddress_);
}

bool releaseOnceHeld(standin::Server& server, std::size_t count) {
    const bool held = fnd::MainLoop::main().pumpUntil([&] { return server.heldReplyCount() >= count; });
    server.releaseHeldReplies();
    return held;
}

void StandinServerTest::SetUp() {
    standin_ = std::make_unique<StandinServer>();
    ASSERT_TRUE(server().isRunning());
}

void StandinServerTest::TearDown() {
    standin_.reset();
}

} // namespace velmora::test
