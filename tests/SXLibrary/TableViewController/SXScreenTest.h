#pragma once

#include <memory>
#include <string>

#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"
#include "support/ui/UiTestSupport.h"

namespace ui {
class NavigationController;
} // namespace ui

namespace velmora::test {

// A UI test that also has a fresh data home and records the DebugOutput
// reports it causes.
class SXScreenTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A visible key window whose root is a navigation controller holding `root`.
    std::shared_ptr<ui::NavigationController> showInNavigation(std::shared_ptr<ui::ViewController> root);

    // Assertion reports made in `sourceFile` (a file name without folders).
    std::size_t assertionsFrom(const std::string& sourceFile) const;

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<ReportRecorder> reports_;
    std::shared_ptr<ui::Window> window_;
};

} // namespace velmora::test
