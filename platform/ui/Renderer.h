#pragma once

#include <filesystem>
#include <memory>

namespace gfx {
class DrawingContext;
class Image;
} // namespace gfx

namespace ui {

class View;

// Draws a view and everything in it: backgrounds (colours and patterns),
// rounded corners, borders, shadows, alpha, transforms and clipping as the
// views and their layers say, and each view's own content through its
// draw() (drawRect() for subclasses). Hidden and fully transparent views
// and their subviews are skipped. Layout runs first.
class Renderer {
public:
    // 0: the device's scale.
    explicit Renderer(double scale = 0);

    double scale() const { return scale_; }

    // The view's bounds at the renderer's scale; null for a view without area.
    std::shared_ptr<gfx::Image> render(View& view) const;
    bool writePng(View& view, const std::filesystem::path& path) const;
    // Into a context whose user space is the view's own (bounds) space.
    void draw(View& view, gfx::DrawingContext& context) const;

private:
    void drawTree(View& view, gfx::DrawingContext& context, bool isRoot) const;
    // Paints the view's kept picture, drawing it first where the view's key
    // or the scale changed; false where the view keeps none or cannot be
    // painted as one (turned or stretched unevenly on the device).
    bool drawKeptPicture(View& view, gfx::DrawingContext& context) const;

    double scale_;
};

} // namespace ui
