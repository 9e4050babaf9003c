#include "SXScreenTest.h"

#include "Classes/server/DebugOutput.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace velmora::test {

namespace {

void resetUi() {
    fnd::MainLoop::main().reset();
    fnd::Device::resetForTests();
    fnd::Device::setScale(2);
    ui::Application::shared().resetForTests();
    ui::Animator::shared().clearRecords();
    ui::Animator::shared().setAnimationsEnabled(true);
    if (auto responder = ui::View::firstResponder()) {
        responder->endEditing(true);
    }
    ui::Keyboard::resetForTests();
}

} // namespace

void SXScreenTest::SetUp() {
    resetUi();
    home_ = std::make_unique<TempHome>();
    reports_ = std::make_unique<ReportRecorder>();
}

void SXScreenTest::TearDown() {
    window_.reset();
    resetUi();
    reports_.reset();
    home_.reset();
}

std::shared_ptr<ui::NavigationController>
SXScreenTest::showInNavigation(std::shared_ptr<ui::ViewController> root) {
    auto navigation = std::make_shared<ui::NavigationController>(std::move(root));
    window_ = std::make_shared<ui::Window>();
    window_->setRootViewController(navigation);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    return navigation;
}

void SXScreenTest::advance(double seconds) {
    fnd::MainLoop::main().advance(seconds);
}

std::size_t SXScreenTest::assertionsFrom(const std::string& sourceFile) const {
    std::size_t count = 0;
    for (const auto& report : reports_->reports()) {
        const bool assertion = report.title == DebugOutput::assertTitle();
        count += assertion && report.report.find("File:" + sourceFile + " ") != std::string::npos ? 1 : 0;
    }
    return count;
}

} // namespace velmora::test
