#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Passkey.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Layer.h"

namespace gfx {
class DrawingContext;
class Image;
} // namespace gfx

namespace ui {

class GestureRecognizer;
class Window;
struct Touch;

// A rectangle of the screen that draws itself and its subviews and takes
// touches: the base of every control and screen.
//
// Views are shared (std::shared_ptr); a view owns its subviews, and the
// back reference to its superview does not own: a view that outlives its
// superview (someone else holds it) finds itself without one. Geometry is
// the usual one: `bounds` is the view's own coordinate space (its origin is
// the scroll offset), `center` and `transform` place it in the superview,
// and `frame` is what that makes of the bounds in the superview.
//
// Main thread only.
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(fnd::Passkey, const gfx::Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // For lookups and dumps: "View", "Label", "Button", ... Subclasses of the
    // application name themselves.
    virtual std::string className() const;

    // ---- geometry -------------------------------------------------------------
    // With a transform other than the identity, the frame is the bounding box
    // of the transformed bounds; setting it then sets the centre and size.
    gfx::Rect frame() const;
    virtual void setFrame(const gfx::Rect& frame);
    const gfx::Rect& bounds() const { return bounds_; }
    virtual void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const;
    void setCenter(gfx::Point center);
    const gfx::AffineTransform& transform() const { return transform_; }
    void setTransform(const gfx::AffineTransform& transform);

    // ---- appearance -----------------------------------------------------------
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    // A colour or a pattern image; clear by default.
    const gfx::Color& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const gfx::Color& color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return layer_.masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // ---- identity -------------------------------------------------------------
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order)
    // with the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    // ---- hierarchy ------------------------------------------------------------
    std::shared_ptr<View> superview() const;
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window at the top of the superview chain, if the chain ends in one.
    std::shared_ptr<Window> window() const;
    // Each of these takes the view from its present superview first. A view
    // cannot be added to itself or to one of its own descendants.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;

    // Hooks for subclasses.
    virtual void didAddSubview(View& subview);
    virtual void willRemoveSubview(View& subview);
    virtual void didMoveToSuperview();
    virtual void didMoveToWindow();

    // ---- resizing and layout --------------------------------------------------
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }

    // Layout runs when someone needs it: the renderer and the driver before
    // they look, and code that calls layoutIfNeeded(). A change of size marks
    // the view.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view if marked, then every marked descendant.
    void layoutIfNeeded();
    virtual void layoutSubviews();

    // The size the view would like within `size`; the current size here.
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    void sizeToFit();

    // ---- drawing --------------------------------------------------------------
    // Marks the view to be drawn again, and tells the screen (see
    // Window::setDisplayHandler) that a frame is due.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const gfx::Rect&) { setNeedsDisplay(); }
    bool needsDisplay() const { return needsDisplay_; }
    void clearNeedsDisplay() { needsDisplay_ = false; }
    // The view's own content in its bounds' coordinates: the background,
    // then drawRect(). The renderer has already applied the transform, alpha,
    // shadow and clipping, and draws subviews and the border afterwards.
    virtual void draw(gfx::DrawingContext& context);
    virtual void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect);
    // Drawn after the subviews, over them (a window's status bar); nothing here.
    virtual void drawOverSubviews(gfx::DrawingContext& context);

    // The part of the bounds where the view shows something, which the
    // layout check keeps from overlapping its neighbours: the bounds here; a
    // label's text, a page control's dots. Null when it shows nothing.
    virtual gfx::Rect occupiedRect() const { return bounds(); }
    // Whether the view draws a surface of its own (beyond its background
    // colour) that hides what lies behind it, as a bubble does.
    virtual bool drawsHidingSurface() const { return false; }
    // Whether the user moves what the view shows within it (a map): what
    // lies past its edges is then out of sight, not cut off. Scroll views
    // say so through their content size.
    virtual bool pansContent() const { return false; }
    // Whether the view takes its area from the screen it lies over (an
    // advertising strip or column): the screen is to leave that area free,
    // for what lies under the view is out of sight and reach. The layout
    // check reports a label or control under it, and the view itself
    // reaching past the window.
    bool reservesArea() const { return reservesArea_; }
    void setReservesArea(bool reserves) { reservesArea_ = reserves; }

    // Whether what the view shows can move on only once it has been drawn
    // (a web page's engine renders its next frame after the last one was
    // shown): a screen that draws only on demand draws the window while any
    // view waits so.
    virtual bool awaitsDrawing() const { return false; }
    // The size, in points, that the picture the view shows was made for,
    // for a view whose picture comes made for a size of its own (a web
    // page's frame, which the engine renders anew after the view changed
    // size): the layout check reports one that is not the view's own. None
    // for other views, and while the view shows no such picture.
    virtual std::optional<gfx::Size> shownPictureSize() const { return std::nullopt; }

    // A view drawn unchanged frame after frame, many times over (a map
    // marker), may have the renderer keep the pixels of its whole subtree: it
    // answers a key that names everything its picture shows, and the
    // renderer draws the subtree afresh only when the key or the device
    // scale changes. The kept picture is placed on whole device pixels, so
    // it may sit up to half a pixel off. An empty key, the default, keeps
    // nothing.
    virtual std::string pictureKey() const;
    // What the renderer keeps for a view with a picture key.
    struct KeptPicture {
        std::string key;
        double scale = 0;
        // The picture's top-left corner, in whole device pixels from the
        // view's origin.
        int left = 0;
        int top = 0;
        std::shared_ptr<gfx::Image> image;
    };
    KeptPicture* keptPicture() const { return keptPicture_.get(); }
    void setKeptPicture(std::unique_ptr<KeptPicture> picture);

    // ---- touches --------------------------------------------------------------
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }

    // The deepest view under `point` (in this view's coordinates) that takes
    // touches: hidden, nearly transparent (alpha below 0.01) and
    // non-interactive views, and their subviews, are passed over.
    virtual std::shared_ptr<View> hitTest(gfx::Point point);
    virtual bool pointInside(gfx::Point point) const;

    // A view that does not handle a touch passes it to its superview.
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // ---- first responder --------------------------------------------------------
    // One view at a time receives typed text: the first responder.
    virtual bool canBecomeFirstResponder() const;
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const;
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<View> firstResponder();
    // Asks the first responder, if it is this view or inside it, to resign;
    // with `force` it goes whatever it answers.
    bool endEditing(bool force);

    // ---- coordinates ----------------------------------------------------------
    // Between this view's coordinates and `view`'s; null means the top of
    // this view's superview chain (the window's coordinates in a window).
    gfx::Point convertPointToView(gfx::Point point, const View* view) const;
    gfx::Point convertPointFromView(gfx::Point point, const View* view) const;
    // The bounding box of the converted corners.
    gfx::Rect convertRectToView(const gfx::Rect& rect, const View* view) const;
    gfx::Rect convertRectFromView(const gfx::Rect& rect, const View* view) const;
    // This view's coordinates to its superview's.
    gfx::AffineTransform transformToSuperview() const;

    // ---- animation ------------------------------------------------------------
    // See Animator: the changes made by `animations` apply at once; the
    // completion runs with true after the duration on the main loop's clock.
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const AnimationOptions& options,
                        const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});

    // ---- description ------------------------------------------------------------
    // One line: the class name and frame, then what subclasses add (text,
    // state); the driver's dump is made of these.
    virtual std::string description() const;
    // The text a user reads on the view (a label's text, a button's title,
    // a text field's text), for lookups; empty for plain views.
    virtual std::string displayedText() const;

protected:
    // For a view kept in a member: removes it only while it is still this
    // view's subview, so that one someone has since moved elsewhere stays.
    void removeSubviewIfPresent(const std::shared_ptr<View>& view);
    // Subclasses that hold their own hidden children (a cell's backgrounds)
    // resize them here as for any subview.
    virtual void boundsSizeDidChange(gfx::Size oldSize);

private:
    void noteAnimatableChange();
    void resizeSubviews(gfx::Size oldSize);
    void autoresize(gfx::Size oldSuperSize, gfx::Size newSuperSize);
    void attachSubview(const std::shared_ptr<View>& view, size_t index);
    void detachFromSuperview();
    void markDescendantNeedsLayout();
    void notifyMovedToWindow(Window* oldWindow, Window* newWindow);
    Window* rootWindow() const;
    const View* root() const;
    gfx::AffineTransform transformToRoot() const;

    gfx::Point frameOrigin_;
    gfx::Rect bounds_;
    gfx::AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool opaque_ = true;
    bool reservesArea_ = false;
    gfx::Color backgroundColor_ = gfx::Color::clearColor();
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Layer layer_{*this};
    int tag_ = 0;
    std::string accessibilityLabel_;
    // Non-owning: a superview clears it in its subviews when it goes.
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    AutoresizingMask autoresizingMask_ = AutoresizingMask::None;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool descendantNeedsLayout_ = false;
    bool needsDisplay_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::unique_ptr<KeptPicture> keptPicture_;
};

} // namespace ui
