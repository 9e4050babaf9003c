/*
 * Runs the application as a process, from the command line to the exit status. main() parses the
 * options, applies them to the device and directories, and first tries to pass a URL or push
 * message to an instance already running. Failing that, run() claims the data home through the
 * instance channel, launches the application and drives it by script, screenshot, headless loop or
 * desktop window. These modes share one stop test, fed by requestStop() and by the signal thread.
 * Shutdown then goes in order: application, pending work, web helper processes, channel, and
 * finally transfers and workers.
 */
#include "app/Host.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

#include "app/DesktopWindow.h"
#include "app/HeadlessScreen.h"
#include "app/InstanceChannel.h"
#include "app/ScriptParser.h"
#include "app/ScriptRunner.h"
#include "app/Settling.h"
#include "app/WaitScale.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FreedPages.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/CurlTransfer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Driver.h"
#include "platform/web/WebEngine.h"

namespace host {

namespace {

// The "other application" that hands addresses over the instance channel.
constexpr const char* kChannelSourceApplication = "velmora-desktop";
// In seconds, before the wait scale is applied: a scale of 2 allows 60.
constexpr double kScreenshotSettleLimit = 30;
// A second program that finds the lock taken while the instance is still
// starting waits this long for its socket.
constexpr auto kHandOverPatience = std::chrono::seconds(5);
constexpr auto kHandOverRetryInterval = std::chrono::milliseconds(100);
// A running transfer notices the stop within about a second (libcurl's
// progress callback); one stuck longer is left to the end of the process.
constexpr double kTransferStopPatience = 5;

// Set by the stop-signal thread, which may outlive any Host.
std::atomic<bool> gHostStopSignalled{false};

// SIGINT, SIGTERM and SIGHUP end the run through the main loop, so that the
// application is told it terminates; a second one ends the process at once.
void watchStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Before any other thread exists, so that every thread inherits the mask
    // and only the watcher takes these signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    fnd::DispatchQueue::startDetachedThread("signals", [signals] {
        int received = 0;
        sigwait(&signals, &received);
        // The flag goes up before quit(), so that a loop woken by it already finds stopRequested()
        // true.
        gHostStopSignalled = true;
        fnd::MainLoop::main().quit();
        sigwait(&signals, &received);
        // Follows the shell's convention for death by signal: SIGINT, number 2, gives 130 and
        // SIGTERM, number 15, gives 143. _Exit skips exit handlers and static destructors, which
        // might wait on the very thing that is stuck.
        std::_Exit(128 + received);
    });
}

void createParentFolder(const std::filesystem::path& path) {
    // The error is dropped because a missing folder shows itself right after, when saving the
    // screenshot fails.
    std::error_code ignored;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
}

} // namespace

Host::Host(HostOptions options, DelegateFactory makeDelegate)
    : options_(std::move(options)), makeDelegate_(std::move(makeDelegate)) {}

Host::~Host() = default;

// glibc gives blocks from this threshold upwards a mapping of their own, which free() hands
// straight back to the system. mallopt answers 1 on success; a refusal costs only memory, so it is
// logged and the start goes on.
void Host::returnFreedMemoryToTheSystem() {
    // A fixed threshold also turns the allocator's own adjustment off.
    if (::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes)) != 1) {
        fnd::Log::warning("host: the allocator keeps its own threshold for large blocks");
    }
    fnd::FreedPages::returnThroughLoop(fnd::MainLoop::main());
}

int Host::main(int argc, char** argv, const DelegateFactory& makeDelegate) {
    returnFreedMemoryToTheSystem();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string problem;
    const auto options = HostOptions::parse(arguments, &problem);
    if (!options) {
        std::cerr << "velmora: " << problem << "\n" << HostOptions::usage();
        return kExitUsage;
    }
    if (options->help) {
        std::cout << HostOptions::usage();
        return kExitSuccess;
    }
    // A sender that hangs up must not end the application.
    std::signal(SIGPIPE, SIG_IGN);
    Host host(*options, makeDelegate);
    // Has to precede handOver(), which finds the running instance by the home_ set here.
    host.configure();
    // A value is the exit status of a finished hand-over; an empty result means this process must
    // become the instance itself. Asking this early spares a mere messenger the signal thread and
    // the launch.
    if (const auto settled = host.handOver()) {
        return *settled;
    }
    fnd::MainLoop::main().bindToCurrentThread();
    if (options->virtualClock) {
        // Virtual time starts from the present reading, not from zero.
        fnd::Clock::useVirtualTime(fnd::Clock::now());
    }
    watchStopSignals();
    const int status = host.run();
    // The exit handlers tear down libcurl's TLS library; a worker still
    // inside a transfer would then crash the process on its way out.
    if (!net::CurlTransfer::stopAllTransfers(kTransferStopPatience)) {
        std::cerr << "velmora: a network transfer did not stop before the end\n";
    }
    // Workers at rest still hold their thread's own memory, which a leak
    // check at exit may miss in a live thread.
    fnd::OperationQueue::endWorkers();
    fnd::DispatchQueue::endWorkers(kTransferStopPatience);
    return status;
}

void Host::configure() {
    if (options_.home) {
        // Made absolute at once, so that a later change of the working directory cannot move the
        // home.
        fnd::AppDirectories::setHome(std::filesystem::absolute(*options_.home));
    }
    // Read back after the override, so home_ holds the given folder or else the default one.
    home_ = fnd::AppDirectories::home();
    if (options_.server) {
        fnd::AppConfig::setServerBaseAddress(*options_.server);
    }
    fnd::Device::setIdiom(options_.device);
    fnd::Device::setScreenSize(options_.size);
    if (options_.scale) {
        fnd::Device::setScale(*options_.scale);
    }
    fnd::Device::setStatusBarOrientation(options_.orientation);
}

// A URL takes precedence when both options are given. A payload that does not parse counts as no
// message.
std::optional<InstanceMessage> Host::messageToDeliver() const {
    if (options_.openUrl) {
        return InstanceMessage::openUrl(*options_.openUrl);
    }
    if (options_.pushJson) {
        std::string problem;
        if (auto payload = InstanceMessage::parsePayload(*options_.pushJson, &problem)) {
            return InstanceMessage::push(std::move(*payload));
        }
    }
    return std::nullopt;
}

// Decides between ending and starting. Delivered, Refused and Unanswered end this process with a
// status; NoInstance and Failed return empty so that an instance starts, and that one delivers the
// message to itself in run().
std::optional<int> Host::handOver() const {
    const auto message = messageToDeliver();
    if (!message) {
        return std::nullopt;
    }
    const auto sent = InstanceChannel::send(home_, *message);
    switch (sent.status) {
    case InstanceChannel::SendStatus::Delivered:
        return kExitSuccess;
    case InstanceChannel::SendStatus::Refused:
        diagnostics() << "velmora: the running instance refused it: " << sent.problem << "\n";
        return kExitFailure;
    case InstanceChannel::SendStatus::Unanswered:
        // Starting an instance would hand the message over a second time.
        diagnostics() << "velmora: " << sent.problem << "\n";
        return kExitFailure;
    case InstanceChannel::SendStatus::NoInstance:
        return std::nullopt;
    case InstanceChannel::SendStatus::Failed:
        diagnostics() << "velmora: " << sent.problem << "; starting an instance\n";
        return std::nullopt;
    }
    return std::nullopt;
}

void Host::requestStop() {
    // Set before quit(), because the loops look at the flag as soon as the main loop returns.
    stop_ = true;
    fnd::MainLoop::main().quit();
}

std::ostream& Host::diagnostics() const {
    return diagnostics_ ? *diagnostics_ : std::cerr;
}

int Host::run() {
    if (const auto problem = fnd::AppDirectories::unusableHomeReason()) {
        diagnostics() << "velmora: " << *problem << "\n";
        return kExitFailure;
    }
    // The script is parsed before the channel is opened, so a script with errors ends the run
    // without claiming the data home or launching anything.
    ParsedScript script;
    if (options_.scriptFile) {
        script = ScriptParser::parseFile(*options_.scriptFile);
        if (!script.ok()) {
            for (const auto& error : script.errors) {
                diagnostics() << "velmora: " << options_.scriptFile->string() << ": " << error << "\n";
            }
            return kExitUsage;
        }
    }

    // The callback captures this Host, so the channel must not outlive it.
    auto opened = InstanceChannel::open(home_, [this](const InstanceMessage& message) { deliver(message); });
    switch (opened.status) {
    case InstanceChannel::OpenStatus::Listening:
        channel_ = std::move(opened.channel);
        break;
    case InstanceChannel::OpenStatus::LockedOnly:
        // The channel is kept even though it cannot listen, since it holds the lock on the data
        // home.
        channel_ = std::move(opened.channel);
        diagnostics() << "velmora: " << opened.problem << "; other programs cannot reach this instance\n";
        break;
    case InstanceChannel::OpenStatus::Failed:
        diagnostics() << "velmora: " << opened.problem << "; running without the instance channel\n";
        break;
    case InstanceChannel::OpenStatus::Refused:
        diagnostics() << "velmora: " << opened.problem << "\n";
        return kExitFailure;
    case InstanceChannel::OpenStatus::AnotherInstance: {
        const auto message = messageToDeliver();
        if (!message) {
            diagnostics() << "velmora: Velmora already runs with the data home " << home_.string() << "\n";
            return kExitFailure;
        }
        // It took the lock a moment ago and is about to listen.
        const auto giveUp = std::chrono::steady_clock::now() + kHandOverPatience;
        // Delivered, Refused and Unanswered settle the matter at once. The other results are tried
        // again every 100 ms until five seconds have passed, so about 50 attempts at most.
        for (;;) {
            const auto sent = InstanceChannel::send(home_, *message);
            if (sent.status == InstanceChannel::SendStatus::Delivered) {
                return kExitSuccess;
            }
            if (sent.status == InstanceChannel::SendStatus::Refused ||
                sent.status == InstanceChannel::SendStatus::Unanswered ||
                std::chrono::steady_clock::now() >= giveUp) {
                diagnostics() << "velmora: Velmora runs with the data home " << home_.string()
                              << " but did not take it: " << sent.problem << "\n";
                return kExitFailure;
            }
            std::this_thread::sleep_for(kHandOverRetryInterval);
        }
    }
    }

    auto& application = ui::Application::shared();
    auto& loop = fnd::MainLoop::main();
    // A script, a screenshot or --headless rules out the window even where a display exists.
    const bool windowed = !options_.scriptFile && !options_.screenshotFile && !options_.headless &&
                          DesktopWindow::displayPresent();
    std::optional<HeadlessScreen> headlessScreen;
    if (!windowed) {
        // Installed before the launch, so that views marked for display while the application
        // starts are already served.
        headlessScreen.emplace();
    }
    application.setDelegate(makeDelegate_());
    // A failed launch is reported but does not end the run; the chosen mode still follows.
    if (!application.launch()) {
        diagnostics() << "velmora: the application did not finish launching\n";
    }
    // Only after the launch, when the delegate is in place to take it. It goes the same way as a
    // message from the channel.
    if (const auto message = messageToDeliver()) {
        deliver(*message);
    }

    int status = kExitSuccess;
    if (options_.scriptFile) {
        ScriptRunner::Settings settings;
        settings.outputDirectory = options_.outputDirectory;
        // A scale given on the command line wins over the one worked out for this run.
        settings.limitScale = options_.waitScale.value_or(WaitScale::forThisRun());
        settings.turnAtChecks = options_.turnAtChecks;
        settings.stopRequested = [this] { return stopRequested(); };
        ScriptRunner runner(std::move(settings));
        if (!runner.run(script.steps)) {
            diagnostics() << "velmora: " << options_.scriptFile->string() << ": " << runner.failure()
                          << "\nThe screen:\n"
                          << ui::Driver().dump();
            status = kExitFailure;
        } else if (options_.screenshotFile) {
            status = runScreenshot();
        }
    } else if (options_.screenshotFile) {
        status = runScreenshot();
    } else if (!windowed) {
        status = runUntilStopped();
    } else {
        status = runWindow();
    }

    application.terminate();
    // Gives work posted during terminate() its last chance to run.
    loop.runPending();
    // Left to notice on their own, the engine's processes can outlive us,
    // stopped ones for good.
    web::WebEngine::endHelperProcesses();
    // Held until now so that the data home stays claimed while the application shuts down.
    channel_.reset();
    return status;
}

void Host::deliver(const InstanceMessage& message) {
    auto& application = ui::Application::shared();
    if (message.kind == InstanceMessage::Kind::OpenUrl) {
        application.openURLFromApplication(message.url, kChannelSourceApplication);
    } else {
        // Anything that is not a URL is treated as a notification.
        application.receiveRemoteNotification(message.payload);
    }
}

// stop_ belongs to this Host, the other flag to the whole process. Both are atomic, as the signal
// thread sets its flag while the main thread reads it.
bool Host::stopRequested() const {
    return stop_.load() || gHostStopSignalled.load();
}

int Host::runScreenshot() {
    const double limit = kScreenshotSettleLimit * options_.waitScale.value_or(WaitScale::forThisRun());
    const bool settled = Settling::waitUntilSettled(limit, [this] { return stopRequested(); });
    if (!settled) {
        diagnostics() << "velmora: the application did not settle within " << limit
                      << " s; the screenshot shows the screen as it is\n";
    }
    const std::filesystem::path& path = *options_.screenshotFile;
    ui::Driver driver;
    createParentFolder(path);
    if (!driver.window() || !driver.saveScreenshot(path)) {
        diagnostics() << "velmora: cannot write the screenshot " << path.string()
                      << (driver.window() ? "" : ": no window is shown") << "\n";
        return kExitFailure;
    }
    std::cout << "screenshot: " << path.string() << std::endl;
    // The file is written even when the application did not settle, but the status then reports
    // failure, so a caller can tell the two cases apart.
    return settled ? kExitSuccess : kExitFailure;
}

int Host::runUntilStopped() {
    auto& loop = fnd::MainLoop::main();
    // The return of run() alone does not end the program; the loop is entered again until a stop
    // was really asked for.
    while (!stopRequested()) {
        loop.run();
    }
    return kExitSuccess;
}

int Host::runWindow() {
    std::string problem;
    const auto window = DesktopWindow::open(&problem);
    if (!window) {
        // This failure still passes through the shutdown in run(), because the application has
        // been launched by now.
        diagnostics() << "velmora: " << problem << " (--headless runs without a window)\n";
        return kExitFailure;
    }
    window->run([this] { return stopRequested(); });
    return kExitSuccess;
}

} // namespace host
