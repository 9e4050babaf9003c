#include "app/ApplicationEntry.h"

#include "platform/graphics/Color.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

// A stand-in until the application's own delegate exists: it opens a window
// with one navigation screen titled "Velmora". The application's delegate
// replaces it: makeApplicationDelegate() then returns that delegate, and this
// class goes.
namespace {

class LaunchScreenDelegate : public ui::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const fnd::Value&) override {
        auto screen = fnd::make<ui::ViewController>();
        screen->setTitle("Velmora");
        screen->view()->setBackgroundColor(gfx::Color::whiteColor());
        window_ = fnd::make<ui::Window>();
        window_->setRootViewController(fnd::make<ui::NavigationController>(screen));
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<ui::Window> window_;
};

} // namespace

std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate() {
    return std::make_shared<LaunchScreenDelegate>();
}
