#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/HostOptions.h"
#include "app/InstanceMessage.h"

namespace ui {
class ApplicationDelegate;
}

namespace host {

class InstanceChannel;

// `velmora`: starts the application with the delegate that the factory
// makes, in a window or headless as the options say, and ends it.
//
// The host is the phone's platform here: it sets the device facts, launches
// the application, runs the main loop on the real clock (or, for a script
// that asks, the virtual one), turns pointer, keyboard and window events or
// script steps into what the application sees, and hands it the addresses
// and push payloads other programs send over the instance channel.
class Host {
public:
    using DelegateFactory = std::function<std::shared_ptr<ui::ApplicationDelegate>()>;

    static constexpr int kExitSuccess = 0;
    static constexpr int kExitFailure = 1;
    static constexpr int kExitUsage = 2;

    Host(HostOptions options, DelegateFactory makeDelegate);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The program: the command line, a hand-over to a running instance when
    // there is one, else configure() and run() on the calling thread, which
    // becomes the main thread; last, every network transfer is stopped and
    // waited for. Answers the exit status.
    static int main(int argc, char** argv, const DelegateFactory& makeDelegate);

    // Large blocks (the pictures of graphs, maps and frames, many megabytes
    // each and short-lived) go back to the system when freed. Left to adjust
    // itself, the allocator starts keeping them in its arenas after the first
    // one is freed, and a long session's resident memory then grows with
    // every screen that draws one, although the heap in use stays flat.
    // The smaller blocks a closed screen frees go back once it is gone.
    static void returnFreedMemoryToTheSystem();
    static constexpr std::size_t kLargeBlockBytes = 1024 * 1024;

    // Sets the data home, the server and the device facts from the options.
    void configure();
    // Hands the options' address or push payload to the home's running
    // instance. Answers the exit status when that settled the run (delivered
    // or refused), none when no instance runs and this one must start.
    std::optional<int> handOver() const;
    // Becomes the home's instance, launches the application, runs what the
    // options ask for and terminates the application. Answers the exit status;
    // a failure at once when the data home cannot hold the application's data.
    int run();
    // Thread-safe: ends run() soon (a stop signal).
    void requestStop();

    // Where a failed script run explains itself; standard error unless set.
    void setDiagnostics(std::ostream* stream) { diagnostics_ = stream; }

    const std::filesystem::path& home() const { return home_; }

private:
    std::optional<InstanceMessage> messageToDeliver() const;
    void deliver(const InstanceMessage& message);
    int runScreenshot();
    int runWindow();
    int runUntilStopped();
    std::ostream& diagnostics() const;
    bool stopRequested() const;

    HostOptions options_;
    DelegateFactory makeDelegate_;
    std::filesystem::path home_;
    std::unique_ptr<InstanceChannel> channel_;
    std::atomic<bool> stop_{false};
    std::ostream* diagnostics_ = nullptr;
};

} // namespace host
