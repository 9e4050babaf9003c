#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"

namespace ui {
class NavigationController;
class ViewController;
class Window;
} // namespace ui

namespace velmora::test {

// Each test starts on a phone in portrait at scale 2 with a fresh data home,
// no posted work, no key window and animations on, and records the
// DebugOutput reports it causes.
class SXScreenTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A visible key window whose root is a navigation controller holding `root`.
    std::shared_ptr<ui::NavigationController> showInNavigation(std::shared_ptr<ui::ViewController> root);
    static void advance(double seconds);

    // Assertion reports made in `sourceFile` (a file name without folders).
    std::size_t assertionsFrom(const std::string& sourceFile) const;

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<ReportRecorder> reports_;
    std::shared_ptr<ui::Window> window_;
};

} // namespace velmora::test
