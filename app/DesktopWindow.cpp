/*
 * Shows the application's key window in an SDL window and turns SDL input into touches, typing and
 * application state changes. open() builds the SDL objects step by step inside State, which frees
 * them in its destructor, even after a partial start. run() then repeats one cycle: pending
 * main-loop work, SDL events, a frame if one is due, a short wait. Events and display requests do
 * not draw; they set the shared dirty flag, which run() reads to call present(). Screen pixels,
 * scaled by the device's scale, are the common measure of texture, window and pointer.
 */
#include "app/DesktopWindow.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

// At most this many frames a second, however often things change.
constexpr double kDesktopFrameInterval = 1.0 / 60;
// How long the loop sleeps for input when nothing is due: work posted from
// other threads waits at most this long.
constexpr int kDesktopIdleWaitMilliseconds = 5;
// The part of the display a window may take at most.
constexpr double kDesktopDisplayShare = 0.92;

// A variable that is set but empty counts as missing.
bool hasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The device's screen in pixels, in the present orientation.
SDL_Point screenPixels() {
    const fnd::ScreenSize screen = fnd::Device::orientedScreenSize();
    const double scale = fnd::Device::scale();
    return {static_cast<int>(std::lround(screen.width * scale)),
            static_cast<int>(std::lround(screen.height * scale))};
}

} // namespace

// Owns the SDL objects. open() fills them in one after another, so a null pointer means that step
// was not reached or failed.
struct DesktopWindow::State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Point textureSize{0, 0};
    bool touching = false;
    bool twoFingers = false;
    bool dirty = true;
    bool closed = false;

    // Frees in the reverse order of creation: the texture belongs to the renderer, and the
    // renderer to the window. SDL_Quit needs no test, because a State is made only after SDL_Init
    // succeeded.
    ~State() {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_StopTextInput();
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }

    // Keeps the present texture when the size is unchanged, so that an ordinary frame allocates
    // nothing. After a failed creation the pointer is null, and the next call tries again even for
    // the same size.
    bool makeTexture(SDL_Point size) {
        if (texture && size.x == textureSize.x && size.y == textureSize.y) {
            return true;
        }
        if (texture) {
            SDL_DestroyTexture(texture);
        }
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size.x,
                                    size.y);
        textureSize = size;
        // Pointer positions arrive in these pixels, letterboxed when the
        // window's shape differs from the screen's.
        SDL_RenderSetLogicalSize(renderer, size.x, size.y);
        return texture != nullptr;
    }

    // The window as large as the screen, or as much of it as the display holds.
    void fitWindowToScreen() {
        // The smallest of the three factors wins, which keeps the shape and never enlarges. For
        // 1536 x 2048 pixels on a usable area of 1920 x 1080 they are 1, 1.15 and about 0.485, so
        // the window becomes 745 x 993.
        const SDL_Point pixels = screenPixels();
        double factor = 1;
        SDL_Rect usable;
        // SDL answers a negative index on failure; the first display is used then.
        const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            factor = std::min({1.0, kDesktopDisplayShare * usable.w / pixels.x,
                               kDesktopDisplayShare * usable.h / pixels.y});
        }
        SDL_SetWindowSize(window, std::max(1, static_cast<int>(pixels.x * factor)),
                          std::max(1, static_cast<int>(pixels.y * factor)));
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }

    // The logical size set in makeTexture already undoes the window's shrinking, so only the
    // device's scale is left to divide out: pixel 300 at scale 2 is point 150.
    gfx::Point toPoints(int x, int y) const {
        const double scale = fnd::Device::scale();
        return {x / scale, y / scale};
    }

    // Reflects a point through the middle of the window. In bounds of 320 x 480 from the origin,
    // (100, 200) becomes (220, 280), so moving one finger outwards moves the other outwards too.
    static gfx::Point mirrored(const ui::Window& window, gfx::Point point) {
        const gfx::Point middle = window.bounds().center();
        return {2 * middle.x - point.x, 2 * middle.y - point.y};
    }

    void handle(const SDL_Event& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handlePointer(const SDL_Event& event);
    void handleKey(const SDL_KeyboardEvent& event);
    void turnForSize(int width, int height);
    void present();
};

void DesktopWindow::State::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closed = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
        handlePointer(event);
        break;
    case SDL_TEXTINPUT:
        // Text typed while no view has the focus is dropped and costs no frame.
        if (ui::View::firstResponder()) {
            ui::Driver().typeText(event.text.text);
            dirty = true;
        }
        break;
    case SDL_KEYDOWN:
        handleKey(event.key);
        break;
    default:
        break;
    }
}

void DesktopWindow::State::handleWindowEvent(const SDL_WindowEvent& event) {
    auto& application = ui::Application::shared();
    switch (event.event) {
    // SDL sends this for sizes set by the program as well, so fitWindowToScreen leads back here.
    // turnForSize then finds shape and orientation in agreement and stops.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        turnForSize(event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        application.becomeActive();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        application.resignActive();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        application.enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
        application.becomeActive();
        break;
    default:
        break;
    }
    // Applies to window events not handled above too, such as an exposed window whose contents
    // must be drawn again.
    dirty = true;
}

void DesktopWindow::State::handlePointer(const SDL_Event& event) {
    const auto window = ui::Application::shared().keyWindow();
    if (!window) {
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const gfx::Point point = toPoints(event.button.x, event.button.y);
        // Ctrl is read only at the press and remembered until the release. Letting go of the key
        // during a drag therefore cannot leave the second finger down.
        twoFingers = (SDL_GetModState() & KMOD_CTRL) != 0;
        touching = true;
        window->touchDown(point);
        if (twoFingers) {
            window->secondTouchDown(mirrored(*window, point));
        }
    } else if (event.type == SDL_MOUSEMOTION && touching) {
        const gfx::Point point = toPoints(event.motion.x, event.motion.y);
        window->touchMoved(point);
        if (twoFingers) {
            window->secondTouchMoved(mirrored(*window, point));
        }
    } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT && touching) {
        const gfx::Point point = toPoints(event.button.x, event.button.y);
        // The fingers lift in the reverse order of their landing, the second one first.
        if (twoFingers) {
            window->secondTouchUp(mirrored(*window, point));
        }
        window->touchUp(point);
        touching = false;
        twoFingers = false;
    } else {
        // Hovering and other buttons change nothing, so they leave the dirty flag alone.
        return;
    }
    dirty = true;
}

// Return and Backspace produce no SDL text event, so they are taken from the key press. Other keys
// are left to SDL_TEXTINPUT; typing them here as well would enter each character twice.
void DesktopWindow::State::handleKey(const SDL_KeyboardEvent& event) {
    if (!ui::View::firstResponder()) {
        return;
    }
    ui::Driver driver;
    switch (event.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        driver.pressReturn();
        break;
    case SDLK_BACKSPACE:
        driver.deleteBackward();
        break;
    default:
        return;
    }
    dirty = true;
}

void DesktopWindow::State::turnForSize(int width, int height) {
    // A square window counts as portrait.
    const bool wantsLandscape = width > height;
    if (wantsLandscape == fnd::Device::isLandscape(fnd::Device::statusBarOrientation())) {
        return;
    }
    // The screen on top may refuse to turn; then the window takes the
    // unturned screen's shape again.
    ui::Application::shared().rotateTo(wantsLandscape ? fnd::InterfaceOrientation::LandscapeLeft
                                                      : fnd::InterfaceOrientation::Portrait);
    // Measured anew, since the rotation may have swapped width and height. makeTexture also renews
    // the logical size that pointer positions depend on, before the window is resized.
    makeTexture(screenPixels());
    fitWindowToScreen();
}

void DesktopWindow::State::present() {
    ui::Window::takeDisplayRequest();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Without a key window the frame stays black.
    if (const auto window = ui::Application::shared().keyWindow()) {
        const auto image = ui::Renderer(fnd::Device::scale()).render(*window);
        if (image && makeTexture({image->pixelWidth(), image->pixelHeight()})) {
            cairo_surface_t* surface = image->cairoSurface();
            // Cairo requires a flush before its pixels are read directly. The stride is passed
            // along below because cairo may pad its rows beyond the image's width.
            cairo_surface_flush(surface);
            SDL_UpdateTexture(texture, nullptr, cairo_image_surface_get_data(surface),
                              cairo_image_surface_get_stride(surface));
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        }
    }
    SDL_RenderPresent(renderer);
}

bool DesktopWindow::displayPresent() {
    return hasEnvironment("DISPLAY") || hasEnvironment("WAYLAND_DISPLAY");
}

DesktopWindow::DesktopWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

DesktopWindow::~DesktopWindow() {
    // The handler holds a bare pointer to the State. This body runs before state_ is destroyed, so
    // no later display request can reach a freed State.
    ui::Window::setDisplayHandler({});
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(std::string* problem) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *problem = std::string("cannot start SDL: ") + SDL_GetError();
        return nullptr;
    }
    // From here on each early return destroys the State, which frees what was made so far and
    // shuts SDL down.
    auto state = std::make_unique<State>();
    const SDL_Point pixels = screenPixels();
    state->window = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixels.x,
                                     pixels.y, SDL_WINDOW_RESIZABLE);
    if (!state->window) {
        *problem = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    state->renderer = SDL_CreateRenderer(state->window, -1, 0);
    if (!state->renderer) {
        *problem = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads this hint when a texture is created, so it has to come before makeTexture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (!state->makeTexture(pixels)) {
        *problem = std::string("cannot make the window's texture: ") + SDL_GetError();
        return nullptr;
    }
    state->fitWindowToScreen();
    SDL_StartTextInput();
    // A view marked for display (a web page's new frame among them) asks
    // for the next frame.
    ui::Window::setDisplayHandler([raw = state.get()] { raw->dirty = true; });
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(state)));
}

void DesktopWindow::run(const std::function<bool()>& stop) {
    using FrameClock = std::chrono::steady_clock;
    auto& loop = fnd::MainLoop::main();
    State& state = *state_;
    // A last frame one second in the past makes the first frame due at once.
    auto lastFrame = FrameClock::now() - std::chrono::seconds(1);
    const auto frameInterval = std::chrono::duration<double>(kDesktopFrameInterval);
    while (!state.closed && !(stop && stop())) {
        // Any work the loop ran may have changed what the screen shows.
        if (loop.runPending() > 0) {
            state.dirty = true;
        }
        SDL_Event event;
        while (!state.closed && SDL_PollEvent(&event)) {
            state.handle(event);
        }
        if (state.closed) {
            break;
        }
        const auto now = FrameClock::now();
        // A change that comes too early keeps the flag set and waits. Several changes within 5 ms
        // of a frame, for instance, share one drawing once about 16.7 ms have passed.
        if (state.dirty && now - lastFrame >= frameInterval) {
            state.present();
            state.dirty = false;
            lastFrame = now;
        }
        // With a null event SDL leaves whatever arrived in the queue, where the next round's
        // SDL_PollEvent finds it. Input thus ends the wait early without being lost.
        SDL_WaitEventTimeout(nullptr, kDesktopIdleWaitMilliseconds);
    }
}

} // namespace host
