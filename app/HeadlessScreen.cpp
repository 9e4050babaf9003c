#include "app/HeadlessScreen.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace host {

HeadlessScreen::HeadlessScreen() {
    // A mark made while a display is already posted joins it.
    ui::Window::setDisplayHandler([] { fnd::MainLoop::main().post(&HeadlessScreen::displayIfNeeded); });
}

HeadlessScreen::~HeadlessScreen() {
    ui::Window::setDisplayHandler({});
}

void HeadlessScreen::displayIfNeeded() {
    ui::Window::takeDisplayRequest();
    const auto window = ui::Application::shared().keyWindow();
    if (window && window->hasViewAwaitingDrawing()) {
        ui::Renderer(fnd::Device::scale()).render(*window);
    }
}

} // namespace host
