#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Passkey.h"
#include "platform/graphics/Point.h"

namespace ui {

class View;
struct Touch;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Watches the touches that reach its view (and the view's subviews) and
// turns them into a gesture. The window gives every touch to the
// recognizers of the touched view and its ancestors before the view itself;
// once a recognizer has recognized its gesture, the view's touch is
// cancelled (unless cancelsTouchesInView is off).
//
// Subclasses implement the touch callbacks and move the state; actions run
// on Began, Changed, Ended (a discrete gesture goes straight to Ended) and
// Cancelled.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(fnd::Passkey, Action action = {});
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    virtual std::string className() const;

    void addAction(Action action);
    GestureState state() const { return state_; }
    std::shared_ptr<View> view() const;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    // Where the current (or last) touch is, in `view`'s coordinates (the
    // window's for null).
    gfx::Point locationInView(const View* view) const;

    // Whether to watch a touch that began on `hitView`: enabled, and the
    // owner's filter (when set) agrees.
    virtual bool shouldReceiveTouch(const View& hitView) const;
    // The owner's say over which touches the recognizer watches (a screen
    // keeping its recognizers off its buttons, say).
    using TouchFilter = std::function<bool(const GestureRecognizer&, const View& hitView)>;
    void setTouchFilter(TouchFilter filter) { touchFilter_ = std::move(filter); }
    // Whether a second finger's touches (Touch::finger 1) come here too;
    // recognizers of one finger only see the first.
    virtual bool followsSecondFinger() const { return false; }

    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);
    // Back to Possible once the touch sequence is over.
    virtual void reset();

    bool hasRecognized() const;

protected:
    void setState(GestureState state);
    void rememberLocation(const Touch& touch);

private:
    friend class View;
    void attachToView(View* view) { view_ = view; }
    View* attachedView() const { return view_; }

    std::vector<Action> actions_;
    TouchFilter touchFilter_;
    GestureState state_ = GestureState::Possible;
    // Non-owning: the view detaches its recognizers when it goes.
    View* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    gfx::Point lastWindowLocation_;
};

} // namespace ui
