/*
 * Gives each screen test a temporary home and a report recorder that outlast its window, and
 * counts recorded assertions by source file.
 */
#include "SXScreenTest.h"

#include "Classes/server/DebugOutput.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace velmora::test {

void SXScreenTest::SetUp() {
    UiTest::SetUp();
    home_ = std::make_unique<TempHome>();
    reports_ = std::make_unique<ReportRecorder>();
}

void SXScreenTest::TearDown() {
    // The window goes first, while the recorder and the home still exist for anything its teardown
    // does.
    window_.reset();
    UiTest::TearDown();
    reports_.reset();
    home_.reset();
}

std::shared_ptr<ui::NavigationController>
SXScreenTest::showInNavigation(std::shared_ptr<ui::ViewController> root) {
    auto navigation = fnd::make<ui::NavigationController>(std::move(root));
    window_ = showWindow(navigation);
    return navigation;
}

std::size_t SXScreenTest::assertionsFrom(const std::string& sourceFile) const {
    std::size_t count = 0;
    for (const auto& report : reports_->reports()) {
        const bool assertion = report.title == DebugOutput::assertTitle();
        // The trailing space ends the name, so "A.cpp" does not also match "A.cppx".
        count += assertion && report.report.find("File:" + sourceFile + " ") != std::string::npos ? 1 : 0;
    }
    return count;
}

} // namespace velmora::test
