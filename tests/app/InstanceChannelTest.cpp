/*
 * Exercises host::InstanceChannel, through which one running instance claims a data home and later
 * ones hand it an address or a push. openFirst opens the channel and stores incoming messages in
 * received_; a sender connects to the socket for that home and gets a status back. The messages
 * are examined after receivedCount has pumped the main loop. The channel must stay open while
 * others send, and dropping it gives up both the socket and the lock. The last test does the same
 * with the velmora program as a child process.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/ChildProcess.h"
#include "app/InstanceChannel.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainLoop.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"

namespace instance_channel_test {

using host::InstanceChannel;
using host::InstanceMessage;
using OpenStatus = InstanceChannel::OpenStatus;
using SendStatus = InstanceChannel::SendStatus;

class InstanceChannelTest : public testing::Test {
protected:
    // The main loop is shared by the whole process. Resetting it on both sides of a test keeps
    // leftover work from reaching another test's members.
    void SetUp() override { fnd::MainLoop::main().reset(); }
    void TearDown() override { fnd::MainLoop::main().reset(); }

    // The first instance: it records what it is handed.
    InstanceChannel::Opened openFirst() {
        // The handler holds a bare this, so the returned channel must be gone before the fixture
        // is. The tests keep it in a local variable or a temporary.
        return InstanceChannel::open(
            home_.path(), [this](const InstanceMessage& message) { received_.push_back(message); });
    }
    bool receivedCount(size_t count) {
        // Pumping stops at count or more, but the comparison demands exactly count, so a surplus
        // message that has arrived by then fails the check too.
        return fnd::MainLoop::main().pumpUntil([&] { return received_.size() >= count; }) &&
               received_.size() == count;
    }

    velmora::test::TempHome home_;
    std::vector<InstanceMessage> received_;
};

TEST_F(InstanceChannelTest, ASecondInstanceHandsItsAddressAndPushToTheFirst) {
    auto first = openFirst();
    ASSERT_EQ(first.status, OpenStatus::Listening) << first.problem;
    struct stat socketStat {};
    ASSERT_EQ(::stat(InstanceChannel::socketPath(home_.path()).c_str(), &socketStat), 0);
    EXPECT_TRUE(S_ISSOCK(socketStat.st_mode));
    // The mask drops the file type bits. What remains is read and write for the owner alone, which
    // keeps other users from connecting.
    EXPECT_EQ(socketStat.st_mode & 0777, 0600u);

    auto second = InstanceChannel::open(home_.path(), [](const InstanceMessage&) {});
    EXPECT_EQ(second.status, OpenStatus::AnotherInstance);
    EXPECT_FALSE(second.channel);

    EXPECT_EQ(InstanceChannel::send(home_.path(), InstanceMessage::openUrl("velmora:map/37.8/-122.45/10/obs"))
                  .status,
              SendStatus::Delivered);
    EXPECT_EQ(InstanceChannel::send(home_.path(), InstanceMessage::push({{"aps", {{"badge", 3}}}})).status,
              SendStatus::Delivered);
    ASSERT_TRUE(receivedCount(2));
    EXPECT_EQ(received_[0].kind, InstanceMessage::Kind::OpenUrl);
    EXPECT_EQ(received_[0].url, "velmora:map/37.8/-122.45/10/obs");
    EXPECT_EQ(received_[1].kind, InstanceMessage::Kind::Push);
    EXPECT_EQ(received_[1].payload, (fnd::Value{{"aps", {{"badge", 3}}}}));

    // Dropping the channel ends the instance. Its socket file goes with it, and a sender then
    // learns that there is no instance.
    first.channel.reset();
    EXPECT_FALSE(std::filesystem::exists(InstanceChannel::socketPath(home_.path())));
    EXPECT_EQ(InstanceChannel::send(home_.path(), InstanceMessage::openUrl("velmora:spot/1")).status,
              SendStatus::NoInstance);
    EXPECT_EQ(openFirst().status, OpenStatus::Listening) << "the lock goes with the instance";
}

TEST_F(InstanceChannelTest, BadMessagesAreRefusedAndTheInstanceServesOn) {
    auto first = openFirst();
    ASSERT_EQ(first.status, OpenStatus::Listening) << first.problem;
    // Each text is wrong in its own way, and reason is a part of the answer expected. In the
    // fourth, \r\n is a JSON escape inside a raw string, so the text parses and the decoded
    // address is what gets refused. The last has 200 * 1024 = 204800 bytes and is refused for its
    // length, although it is not JSON either.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"open velmora:spot/1\n", "not JSON"},
        {R"({"open-url": "velmora:spot/1", "push": {}})", "exactly one of"},
        {R"({"run": "rm -rf ~"})", "unknown message"},
        {R"({"open-url": "velmora:spot/1\r\n"})", "control characters"},
        {R"({"push": [1]})", "not a JSON dictionary"},
        {std::string(200 * 1024, '{'), "longer than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        // sendText takes the text as it stands, whereas send starts from an InstanceMessage.
        const auto sent = InstanceChannel::sendText(home_.path(), c.text);
        EXPECT_EQ(sent.status, SendStatus::Refused);
        EXPECT_NE(sent.problem.find(c.reason), std::string::npos) << sent.problem;
    }
    EXPECT_EQ(InstanceChannel::send(home_.path(), InstanceMessage::openUrl("velmora:profile/12")).status,
              SendStatus::Delivered);
    ASSERT_TRUE(receivedCount(1)) << "only the good message reaches the application";
    EXPECT_EQ(received_[0].url, "velmora:profile/12");
}

// Senders that connect and say nothing must not hold up one that speaks.
TEST_F(InstanceChannelTest, IdleConnectionsDoNotDelayAMessageWhichArrivesOnce) {
    auto first = openFirst();
    ASSERT_EQ(first.status, OpenStatus::Listening) << first.problem;
    const auto path = InstanceChannel::socketPath(home_.path());
    std::vector<int> idle;
    for (int i = 0; i < 20; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed first, so that copying at most one byte less than sun_path holds leaves the path
        // ended by a zero.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        idle.push_back(fd);
    }

    // Served one after another, the idle senders would hold the message for
    // 20 read limits (40 s); served side by side, it arrives at once. The
    // bound lies between, with room for a slow, busy machine.
    const double bound = 5 * InstanceChannel::kReadSeconds;
    const auto started = std::chrono::steady_clock::now();
    // With a read limit of 2 seconds, bound is 10 seconds. It serves both as the limit given to
    // send and as the one checked below.
    const auto sent = InstanceChannel::send(home_.path(), InstanceMessage::openUrl("velmora:spot/7"), bound);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Closed after send has returned; closing them earlier would end the idle connections before
    // they could get in its way.
    for (int fd : idle) {
        ::close(fd);
    }
    EXPECT_EQ(sent.status, SendStatus::Delivered) << sent.problem;
    EXPECT_LT(seconds, bound);
    ASSERT_TRUE(receivedCount(1));
    // The condition never holds, so this pumps for 0.2 seconds and gives a second delivery time to
    // turn up.
    fnd::MainLoop::main().pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(received_.size(), 1u) << "each message reaches the application once";
}

TEST_F(InstanceChannelTest, ASocketLeftByACrashedInstanceIsTakenOver) {
    const auto path = InstanceChannel::socketPath(home_.path());
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket file, and closing the descriptor does not remove it. That is the
    // state a crash leaves: a file with nobody listening behind it.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(std::filesystem::exists(path));

    // A leftover socket must read as no instance, so that the sender can tell it from a refusal.
    EXPECT_EQ(InstanceChannel::send(home_.path(), InstanceMessage::openUrl("velmora:spot/1")).status,
              SendStatus::NoInstance);
    auto first = openFirst();
    ASSERT_EQ(first.status, OpenStatus::Listening) << first.problem;
    EXPECT_EQ(InstanceChannel::send(home_.path(), InstanceMessage::openUrl("velmora:spot/1")).status,
              SendStatus::Delivered);
    EXPECT_TRUE(receivedCount(1));
}

// A link at the lock's name would have the open create, or take a lock on,
// whatever it points at; with anything but a plain file of the user's there,
// no instance can hold the lock and keep a second one out, so the home is
// refused.
TEST_F(InstanceChannelTest, ALockThatIsNoFileOfTheUsersRefusesTheHome) {
    const velmora::test::ScratchFolder outsideFolder("velmora-outside");
    const auto& outside = outsideFolder.path();
    const auto theirs = outside / "theirs";
    ASSERT_TRUE(fnd::AtomicFile::write(theirs, "their bytes"));
    ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
    const auto lock = InstanceChannel::lockPath(home_.path());
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* said;
    };
    // The lambdas capture by reference and run later, in the loop below, so theirs, outside and
    // lock have to outlive the list.
    std::vector<Case> cases = {
        {"a link to a file", [&] { std::filesystem::create_symlink(theirs, lock); },
         "velmora.lock is a link"},
        {"a link to nothing yet", [&] { std::filesystem::create_symlink(outside / "new", lock); },
         "velmora.lock is a link"},
        {"a folder", [&] { std::filesystem::create_directory(lock); }, "velmora.lock is a folder"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         "velmora.lock is not a file of this user's"},
    };
    // Only the superuser can give a file to another user.
    if (::geteuid() == 0) {
        cases.push_back({"another user's file",
                         [&] {
                             ASSERT_TRUE(fnd::AtomicFile::write(lock, ""));
                             ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
                         },
                         "velmora.lock is not a file of this user's"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case planted. For a link this removes the link and not its
        // target, so theirs is still there for the check at the end. With nothing at the path it
        // does nothing.
        std::filesystem::remove_all(lock);
        c.plant();

        const auto opened = openFirst();

        EXPECT_EQ(opened.status, OpenStatus::Refused) << opened.problem;
        EXPECT_FALSE(opened.channel);
        EXPECT_NE(opened.problem.find(c.said), std::string::npos) << opened.problem;
        EXPECT_NE(opened.problem.find(home_.path().string() + " cannot hold the application's data"),
                  std::string::npos)
            << opened.problem;
    }
    // Neither link was followed: the existing target keeps its bytes and the missing one was not
    // created.
    EXPECT_EQ(fnd::AtomicFile::read(theirs), "their bytes");
    EXPECT_FALSE(std::filesystem::exists(outside / "new"));
}

TEST_F(InstanceChannelTest, TheVelmoraProgramHandsOverToTheRunningInstance) {
    auto first = openFirst();
    ASSERT_EQ(first.status, OpenStatus::Listening) << first.problem;
    const std::string home = home_.path().string();
    using velmora::test::ChildProcess;

    // The child gets the home that first already holds, so it hands its address over and exits
    // with 0.
    auto opened =
        ChildProcess::run(VELMORA_HOST_PROGRAM, {"--home", home, "--open-url", "velmora:favspot/4711"});
    EXPECT_EQ(opened.exitStatus, 0) << opened.errors;
    auto pushed =
        ChildProcess::run(VELMORA_HOST_PROGRAM, {"--home", home, "--push", R"({"aps":{"badge":5}})"});
    EXPECT_EQ(pushed.exitStatus, 0) << pushed.errors;
    auto wrong = ChildProcess::run(VELMORA_HOST_PROGRAM, {"--home", home, "--push", "badge 5"});
    EXPECT_EQ(wrong.exitStatus, 2);
    EXPECT_NE(wrong.errors.find("the push payload is not JSON"), std::string::npos) << wrong.errors;
    // There is nothing to hand over here, so a home in use is a failure with exit status 1, while
    // the wrong payload above gives 2.
    auto another = ChildProcess::run(VELMORA_HOST_PROGRAM, {"--home", home, "--headless"});
    EXPECT_EQ(another.exitStatus, 1);
    EXPECT_NE(another.errors.find("already runs with the data home"), std::string::npos) << another.errors;

    // Exactly two messages, so neither the wrong payload nor the headless start has reached the
    // first instance.
    ASSERT_TRUE(receivedCount(2));
    EXPECT_EQ(received_[0].url, "velmora:favspot/4711");
    EXPECT_EQ(received_[1].payload, (fnd::Value{{"aps", {{"badge", 5}}}}));
}

} // namespace instance_channel_test
