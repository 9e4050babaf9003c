#include "app/HeadlessScreen.h"

#include <memory>

#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

// What the window is drawn into. Nobody looks at it, so it is kept from one
// frame to the next: a new window-sized image and a copy of it for every
// frame of an animated page cost as much as the drawing itself. Made anew
// when the window's size or the screen's scale changes.
struct Canvas {
    gfx::Size size;
    double scale = 0;
    std::unique_ptr<gfx::ImageContext> image;
};

Canvas& keptCanvas() {
    static Canvas canvas;
    return canvas;
}

gfx::DrawingContext& canvasFor(const gfx::Size& size, double scale) {
    Canvas& canvas = keptCanvas();
    if (!canvas.image || canvas.size != size || canvas.scale != scale) {
        canvas.image = std::make_unique<gfx::ImageContext>(size, scale);
        canvas.size = size;
        canvas.scale = scale;
    }
    return canvas.image->context();
}

} // namespace

HeadlessScreen::HeadlessScreen() {
    // A mark made while a display is already posted joins it.
    ui::Window::setDisplayHandler([] { fnd::MainLoop::main().post(&HeadlessScreen::displayIfNeeded); });
}

HeadlessScreen::~HeadlessScreen() {
    ui::Window::setDisplayHandler({});
    keptCanvas() = Canvas{};
}

void HeadlessScreen::displayIfNeeded() {
    ui::Window::takeDisplayRequest();
    const auto window = ui::Application::shared().keyWindow();
    if (!window || !window->hasViewAwaitingDrawing()) {
        return;
    }
    window->layoutIfNeeded();
    const gfx::Rect bounds = window->bounds();
    if (bounds.isEmpty()) {
        return;
    }
    gfx::DrawingContext& context = canvasFor(bounds.size, fnd::Device::scale());
    auto state = context.savedState();
    context.translate(-bounds.minX(), -bounds.minY());
    ui::Renderer(fnd::Device::scale()).draw(*window, context);
}

} // namespace host
