#include "platform/ui/LayoutCheck.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "platform/graphics/TextStyle.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The area within which a view is meant to be seen in full, in window
// coordinates: the window and every clipping view around it, except that
// an axis along which a scroll view on the way can move is left open from
// that scroll view up.
class DesignArea {
public:
    explicit DesignArea(const View& view) {
        for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
            const auto* scroll = dynamic_cast<const ScrollView*>(ancestor.get());
            if (ancestor->pansContent()) {
                openX_ = openY_ = true;
            } else if (scroll && scroll->isScrollEnabled()) {
                const gfx::Point lowest = scroll->minimumContentOffset();
                const gfx::Point highest = scroll->maximumContentOffset();
                openX_ = openX_ || highest.x > lowest.x + LayoutCheck::kTolerance;
                openY_ = openY_ || highest.y > lowest.y + LayoutCheck::kTolerance;
            }
            if (scroll || ancestor->clipsToBounds() || !ancestor->superview()) {
                limitBy(ancestor->convertRectToView(ancestor->bounds(), nullptr));
            }
        }
    }

    // Whether `rect` (window coordinates) keeps inside, give or take the tolerance.
    bool holds(const gfx::Rect& rect) const {
        constexpr double t = LayoutCheck::kTolerance;
        return rect.minX() >= minX_ - t && rect.maxX() <= maxX_ + t && rect.minY() >= minY_ - t &&
               rect.maxY() <= maxY_ + t;
    }

private:
    void limitBy(const gfx::Rect& clip) {
        if (!openX_) {
            minX_ = std::max(minX_, clip.minX());
            maxX_ = std::min(maxX_, clip.maxX());
        }
        if (!openY_) {
            minY_ = std::max(minY_, clip.minY());
            maxY_ = std::min(maxY_, clip.maxY());
        }
    }

    static constexpr double kUnlimited = std::numeric_limits<double>::infinity();
    double minX_ = -kUnlimited;
    double maxX_ = kUnlimited;
    double minY_ = -kUnlimited;
    double maxY_ = kUnlimited;
    bool openX_ = false;
    bool openY_ = false;
};

bool truncatingMode(gfx::LineBreakMode mode) {
    return mode == gfx::LineBreakMode::TruncateHead || mode == gfx::LineBreakMode::TruncateTail ||
           mode == gfx::LineBreakMode::TruncateMiddle;
}

// "Label (10,7,150,25) "Units" in KRLabelValueTableCell > View".
std::string where(const View& view) {
    std::string text = view.description();
    std::string path;
    int steps = 0;
    for (auto ancestor = view.superview(); ancestor && steps < 3; ancestor = ancestor->superview(), ++steps) {
        path = ancestor->className() + (path.empty() ? "" : " > " + path);
    }
    return path.empty() ? text : text + " in " + path;
}

std::string rectText(const gfx::Rect& rect) {
    std::ostringstream text;
    text << rect;
    return text.str();
}

bool paintsBackground(const View& view) {
    return view.backgroundColor().isPattern() || view.backgroundColor().alpha() > 0.5 ||
           view.drawsHidingSurface();
}

// A view that some other view covers (a menu's tap catcher over a screen
// slid aside, an alert's dimming, a table's pinned header, a form sheet
// over the map) is out of the user's sight or reach by design. A label or
// control on top is no cover, that is an overlap, unless it lies on a
// surface of its own that hides the view.
bool coveredByAnother(Window& window, const LayoutCheck::Shown& entry) {
    const auto hit = window.hitTest(entry.rect.center());
    if (!hit || hit->isDescendantOfView(entry.view.get()) || entry.view->isDescendantOfView(hit.get())) {
        return false;
    }
    if (!dynamic_cast<const Label*>(hit.get()) && !dynamic_cast<const Control*>(hit.get())) {
        return true;
    }
    for (auto surface = hit->superview(); surface && !entry.view->isDescendantOfView(surface.get());
         surface = surface->superview()) {
        if (paintsBackground(*surface)) {
            return true;
        }
    }
    return false;
}

void reviewText(Window& window, const LayoutCheck::Shown& entry, std::vector<LayoutFinding>& findings) {
    const auto& view = entry.view;
    const auto& label = static_cast<const Label&>(*view);
    if (label.text().empty()) {
        return;
    }
    if (label.isTruncated() && !(label.truncatesByDesign() && truncatingMode(label.lineBreakMode()))) {
        findings.push_back({LayoutFinding::Kind::CutText, view, nullptr,
                            "text cut: " + where(label) + " does not show all of its text"});
        return;
    }
    // Text taller than its label spills over the edges unharmed unless a
    // view around it clips there.
    const gfx::Rect text = label.textRect();
    if (!DesignArea(label).holds(label.convertRectToView(text, nullptr)) &&
        !coveredByAnother(window, entry)) {
        findings.push_back({LayoutFinding::Kind::CutText, view, nullptr,
                            "text cut: " + where(label) + " is clipped by the views around it"});
    }
}

bool insideControl(const View& view) {
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (dynamic_cast<const Control*>(ancestor.get())) {
            return true;
        }
    }
    return false;
}

// An image view that shows a picture of its own, not as part of a control.
bool showsImage(const View& view) {
    const auto* image = dynamic_cast<const ImageView*>(&view);
    return image && image->displayedImage() && !insideControl(view);
}

// What a label or control shows, in window coordinates and within what can
// be seen of it (a label its letters); null for other views, and for a
// control's own labels, which its footprint holds.
gfx::Rect footprint(const LayoutCheck::Shown& entry) {
    const View& view = *entry.view;
    const bool label = dynamic_cast<const Label*>(&view) != nullptr;
    if ((!label && !dynamic_cast<const Control*>(&view)) || (label && insideControl(view))) {
        return gfx::Rect::null();
    }
    const gfx::Rect occupied = view.occupiedRect();
    return occupied.isNull() ? occupied : view.convertRectToView(occupied, nullptr).intersection(entry.rect);
}

// What an image view shows, in window coordinates, as footprint() does for
// labels and controls. A turned image (a direction arrow) fills little of
// the box around it, so it is left out.
gfx::Rect imageFootprint(const LayoutCheck::Shown& entry) {
    const View& view = *entry.view;
    const gfx::AffineTransform& turn = view.transform();
    if (!showsImage(view) || turn.b != 0 || turn.c != 0) {
        return gfx::Rect::null();
    }
    const gfx::Rect occupied = view.occupiedRect();
    return occupied.isNull() ? occupied : view.convertRectToView(occupied, nullptr).intersection(entry.rect);
}

// Two views in different items of a layer that moves with a panned view's
// content (two markers on a map) stand where the places they mark are, and
// overlap as those places do.
bool placedApartByContent(const View& first, const View& second) {
    for (auto ancestor = first.superview(); ancestor; ancestor = ancestor->superview()) {
        if (second.isDescendantOfView(ancestor.get())) {
            const auto holder = ancestor->superview();
            return holder && holder->pansContent();
        }
    }
    return false;
}

struct OverlapMember {
    std::shared_ptr<View> view;
    gfx::Rect area;
    bool image = false;
};

// Whether two members that share area make a fault: text or a control over
// another, or an image drawn over a label (`first` is drawn before
// `second`). Text on a picture, a picture beside a control and two
// pictures together are how screens are drawn.
bool clashes(const OverlapMember& first, const OverlapMember& second) {
    if (!first.image && !second.image) {
        return true;
    }
    return second.image && !first.image && dynamic_cast<const Label*>(first.view.get());
}

void reviewOverlaps(Window& window, const std::vector<LayoutCheck::Shown>& shown,
                    std::vector<LayoutFinding>& findings) {
    // In drawing order: parents before children, earlier siblings first.
    std::vector<OverlapMember> members;
    for (const auto& entry : shown) {
        const gfx::Rect shows = footprint(entry);
        const bool image = shows.isEmpty();
        const gfx::Rect area = image ? imageFootprint(entry) : shows;
        if (!area.isEmpty() && !coveredByAnother(window, entry)) {
            members.push_back({entry.view, area, image});
        }
    }
    for (size_t i = 0; i < members.size(); ++i) {
        for (size_t j = i + 1; j < members.size(); ++j) {
            const auto& first = members[i].view;
            const auto& second = members[j].view;
            const gfx::Rect shared = members[i].area.intersection(members[j].area);
            if (shared.isNull() || shared.width() <= LayoutCheck::kTolerance ||
                shared.height() <= LayoutCheck::kTolerance || !clashes(members[i], members[j]) ||
                first->isDescendantOfView(second.get()) || second->isDescendantOfView(first.get()) ||
                placedApartByContent(*first, *second)) {
                continue;
            }
            findings.push_back(
                {LayoutFinding::Kind::Overlap, first, second,
                 "overlap: " + where(*first) + " and " + where(*second) + " share " + rectText(shared)});
        }
    }
}

// The nearest view around `view` (or itself) that reserves its area.
const View* reservingView(const std::shared_ptr<View>& view) {
    for (auto each = view; each; each = each->superview()) {
        if (each->reservesArea()) {
            return each.get();
        }
    }
    return nullptr;
}

// Whether scrolling can move `area` (window coordinates) clear of `cover`
// along one axis and keep it in `viewport`: `forward` is how far the content
// can move towards lower coordinates, `backward` towards higher ones.
bool slidesClear(double low, double high, double coverLow, double coverHigh, double viewLow, double viewHigh,
                 double forward, double backward) {
    constexpr double t = LayoutCheck::kTolerance;
    const double up = high - coverLow;
    const double down = coverHigh - low;
    return (up <= forward + t && low - up >= viewLow - t) ||
           (down <= backward + t && high + down <= viewHigh + t);
}

// Whether a scroll view around `view` can bring `area` out from under
// `cover`; a view whose content the user pans (a map) can move anything out.
bool scrollFrees(const View& view, const gfx::Rect& area, const gfx::Rect& cover, const gfx::Rect& window) {
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (ancestor->pansContent()) {
            return true;
        }
        const auto* scroll = dynamic_cast<const ScrollView*>(ancestor.get());
        if (!scroll || !scroll->isScrollEnabled()) {
            continue;
        }
        const gfx::Point offset = scroll->contentOffset();
        const gfx::Point lowest = scroll->minimumContentOffset();
        const gfx::Point highest = scroll->maximumContentOffset();
        const gfx::Rect viewport = scroll->convertRectToView(scroll->bounds(), nullptr).intersection(window);
        if (viewport.isNull()) {
            continue;
        }
        if (slidesClear(area.minY(), area.maxY(), cover.minY(), cover.maxY(), viewport.minY(),
                        viewport.maxY(), highest.y - offset.y, offset.y - lowest.y) ||
            slidesClear(area.minX(), area.maxX(), cover.minX(), cover.maxX(), viewport.minX(),
                        viewport.maxX(), highest.x - offset.x, offset.x - lowest.x)) {
            return true;
        }
    }
    return false;
}

// What a finger at `point` would reach if the views in `covers` were not
// there.
std::shared_ptr<View> hitPassingOver(Window& window, gfx::Point point,
                                     const std::vector<const LayoutCheck::Shown*>& covers) {
    std::vector<std::pair<View*, bool>> saved;
    for (const auto* cover : covers) {
        saved.emplace_back(cover->view.get(), cover->view->isUserInteractionEnabled());
        cover->view->setUserInteractionEnabled(false);
    }
    const auto hit = window.hitTest(point);
    for (const auto& [view, enabled] : saved) {
        view->setUserInteractionEnabled(enabled);
    }
    return hit;
}

bool related(const View& first, const View& second) {
    return &first == &second || first.isDescendantOfView(&second) || second.isDescendantOfView(&first);
}

// Labels and controls under a view that reserves its area, where it lies on
// top of them and nothing else would hide them (a sheet or an alert in
// front hides both; a menu's tap catcher covers a screen slid aside).
void reviewCovering(Window& window, const std::vector<LayoutCheck::Shown>& shown,
                    std::vector<LayoutFinding>& findings) {
    std::vector<const LayoutCheck::Shown*> covers;
    for (const auto& entry : shown) {
        if (entry.view->reservesArea()) {
            covers.push_back(&entry);
        }
    }
    if (covers.empty()) {
        return;
    }
    const gfx::Rect windowRect = window.convertRectToView(window.bounds(), nullptr);
    for (const auto& entry : shown) {
        const gfx::Rect area = footprint(entry);
        if (area.isEmpty() || reservingView(entry.view)) {
            continue;
        }
        for (const auto* cover : covers) {
            const gfx::Rect shared = area.intersection(cover->rect);
            if (shared.isNull() || shared.width() <= LayoutCheck::kTolerance ||
                shared.height() <= LayoutCheck::kTolerance) {
                continue;
            }
            const auto hit = window.hitTest(shared.center());
            if (!hit || !reservingView(hit) || scrollFrees(*entry.view, area, cover->rect, windowRect)) {
                continue;
            }
            const auto beneath = hitPassingOver(window, shared.center(), covers);
            if (!beneath || !related(*beneath, *entry.view)) {
                continue;
            }
            findings.push_back({LayoutFinding::Kind::Covered, entry.view, cover->view,
                                "covered: " + where(*entry.view) + " lies under " + where(*cover->view) +
                                    " at " + rectText(shared)});
            break;
        }
    }
}

// A control, an image or a view that reserves its area beyond the window.
void reviewPlacement(Window& window, const LayoutCheck::Shown& entry, std::vector<LayoutFinding>& findings) {
    const View& control = *entry.view;
    const gfx::Rect shows = showsImage(control) ? control.occupiedRect() : control.bounds();
    const gfx::Rect inWindow = control.convertRectToView(shows, nullptr);
    if (DesignArea(control).holds(inWindow) || coveredByAnother(window, entry)) {
        return;
    }
    findings.push_back({LayoutFinding::Kind::OutsideWindow, entry.view, nullptr,
                        "outside: " + where(control) + " reaches to " + rectText(inWindow) +
                            ", beyond what the window shows"});
}

} // namespace

std::vector<LayoutFinding> LayoutCheck::review(Window& window, const std::vector<Shown>& shown) {
    std::vector<LayoutFinding> findings;
    for (const auto& entry : shown) {
        if (dynamic_cast<const Label*>(entry.view.get())) {
            reviewText(window, entry, findings);
        } else if (dynamic_cast<const Control*>(entry.view.get()) || showsImage(*entry.view) ||
                   entry.view->reservesArea()) {
            reviewPlacement(window, entry, findings);
        }
    }
    reviewOverlaps(window, shown, findings);
    reviewCovering(window, shown, findings);
    return findings;
}

std::string LayoutCheck::describe(const std::vector<LayoutFinding>& findings) {
    std::string text;
    for (const auto& finding : findings) {
        text += finding.message + "\n";
    }
    return text;
}

} // namespace ui
