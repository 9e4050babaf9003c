#pragma once

#include <memory>

#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace velmora::test {

// A value editor pushed over a host screen, as a form would open it.
class EditorTest : public SXScreenTest {
protected:
    void SetUp() override {
        SXScreenTest::SetUp();
        host = fnd::make<ui::ViewController>();
        navigation = showInNavigation(host);
    }
    void push(const std::shared_ptr<ui::ViewController>& editor) {
        navigation->pushViewController(editor, false);
        window_->layoutIfNeeded();
    }
    // Runs the pop of a Save or Cancel to its end.
    static void finishTransition() { advance(ui::NavigationController::kTransitionDuration); }
    bool editorClosed() const { return navigation->topViewController() == host; }

    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::NavigationController> navigation;
};

} // namespace velmora::test
