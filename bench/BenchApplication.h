#pragma once

#include <filesystem>
#include <memory>

class AppDelegate;

namespace gfx {
class Image;
}
namespace standin {
class Server;
}

namespace velmora::bench {

// The application as the benchmark programs run it: launched cold through
// its delegate into a data home of its own, against the stand-in server whose
// address the program has set, headless on the virtual clock.
class BenchApplication {
public:
    // Sets the allocator up as the host does, binds the main loop to this
    // thread, makes the clock virtual and starts
    // the stand-in server with its whole data set, whose address the
    // application then uses. Null (with a line on standard error) when the
    // server did not start.
    static std::unique_ptr<standin::Server> prepareProcess();

    // Launches into `home` (emptied first) and runs the main loop until the
    // launch has its token, the splash has gone and nothing runs. Null when
    // it did not get there within kLaunchLimitSeconds.
    static std::unique_ptr<BenchApplication> launch(const std::filesystem::path& home);
    // Terminates the application.
    ~BenchApplication();

    const std::shared_ptr<AppDelegate>& app() const { return app_; }
    // The key window rendered at the device's scale.
    std::shared_ptr<gfx::Image> renderFrame() const;

    static constexpr double kLaunchLimitSeconds = 30;

private:
    explicit BenchApplication(std::shared_ptr<AppDelegate> app) : app_(std::move(app)) {}

    std::shared_ptr<AppDelegate> app_;
};

} // namespace velmora::bench
