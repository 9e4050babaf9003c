#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/InstanceMessage.h"

namespace host {

// One running instance per data home, and the way other programs reach it:
// the instance holds an exclusive lock on <home>/velmora.lock for its whole
// life and listens on the local socket <home>/velmora.socket (mode 0600).
// A second program sends one message (InstanceMessage) and reads one answer
// line: {"ok": true} or {"ok": false, "error": "..."}.
//
// The listening side accepts only peers of the same user, serves them all at
// once, reads at most InstanceMessage::kMaximumBytes from each within a short
// time, checks the message and hands a good one to its handler on the main
// loop.
class InstanceChannel {
public:
    using Handler = std::function<void(const InstanceMessage&)>;

    enum class OpenStatus {
        // The lock is held and the socket listens.
        Listening,
        // The lock is held, but no socket could be made (see problem): this
        // instance runs alone, unreachable.
        LockedOnly,
        // Another instance holds the lock.
        AnotherInstance,
        // What stands at the lock's name (a link, a folder, another user's
        // file) keeps any instance from holding the lock, so the home may
        // not be used (see problem).
        Refused,
        // Not even the lock could be taken (see problem).
        Failed,
    };
    struct Opened {
        OpenStatus status = OpenStatus::Failed;
        // Set for Listening and LockedOnly; the instance lives as long as it.
        std::unique_ptr<InstanceChannel> channel;
        std::string problem;
    };
    static Opened open(const std::filesystem::path& home, Handler handler);

    enum class SendStatus {
        // The instance took the message.
        Delivered,
        // No instance listens for this home.
        NoInstance,
        // The instance refused the message (see problem).
        Refused,
        // The message went out but no answer came back: the instance may
        // have taken it, so sending it again could deliver it twice.
        Unanswered,
        // Something else went wrong (see problem).
        Failed,
    };
    struct Sent {
        SendStatus status = SendStatus::Failed;
        std::string problem;
    };
    static Sent send(const std::filesystem::path& home, const InstanceMessage& message,
                     double timeoutSeconds = kAnswerSeconds);
    // The bytes as they are, for tests of what the listening side refuses.
    static Sent sendText(const std::filesystem::path& home, std::string_view text,
                         double timeoutSeconds = kAnswerSeconds);

    static std::filesystem::path socketPath(const std::filesystem::path& home);
    static std::filesystem::path lockPath(const std::filesystem::path& home);

    // Stops listening, removes the socket and lets go of the lock.
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    bool isListening() const { return listenFd_ >= 0; }

    // How long the listening side waits for a sender's whole message, and a
    // sender for the answer.
    static constexpr double kReadSeconds = 2;
    static constexpr double kAnswerSeconds = 5;
    // Senders served at once; one more is told the instance is busy.
    static constexpr size_t kMaximumPendingConnections = 64;

private:
    InstanceChannel(int lockFd, std::filesystem::path socketPath, Handler handler);
    enum class ReadState { Reading, Draining, Complete, TooLong, TimedOut, Failed };
    struct PendingConnection {
        int fd = -1;
        std::string text;
        std::chrono::steady_clock::time_point deadline;
        ReadState state = ReadState::Reading;
        size_t received = 0;
    };

    bool startListening(std::string* problem);
    void serve();
    void acceptConnection(std::vector<PendingConnection>& pending);
    void readAvailable(PendingConnection& connection);
    void finishDoneConnections(std::vector<PendingConnection>& pending);
    void finishConnection(const PendingConnection& connection);

    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakeReadFd_ = -1;
    int wakeWriteFd_ = -1;
    std::filesystem::path socketPath_;
    // Shared with the tasks posted to the main loop, which skip the handler
    // once the channel has gone.
    std::shared_ptr<Handler> handler_;
    std::thread thread_;
};

} // namespace host
