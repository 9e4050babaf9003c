#include "platform/ui/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_set>

#include "platform/graphics/TextStyle.h"
#include "platform/ui/CellAccessoryView.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Describe.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapReach.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Whether the user pans the content that `view` lies in (a map) and so may
// bring what lies past the edges into sight. A surface drawn over that
// content (a callout's bubble) is not so: the screen itself puts it in view,
// so what it holds is to be seen whole where it stands.
std::shared_ptr<View> pannedAround(const View& view) {
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (ancestor->drawsHidingSurface()) {
            return nullptr;
        }
        if (ancestor->pansContent()) {
            return ancestor;
        }
    }
    return nullptr;
}

// How close a label's letters may come to the window's left or right edge:
// text that runs up to the edge reads as cut there, since nobody can tell
// whether it goes on.
constexpr double kSideEdgeMargin = 2;

// The area within which a view is meant to be seen in full, in window
// coordinates: the window and every clipping view around it, except that
// an axis along which a scroll view on the way can move is left open from
// that scroll view up.
class DesignArea {
public:
    explicit DesignArea(const View& view) {
        const auto panned = pannedAround(view);
        for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
            const auto* scroll = dynamic_cast<const ScrollView*>(ancestor.get());
            if (ancestor == panned) {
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
            if (!ancestor->superview()) {
                window_ = ancestor->convertRectToView(ancestor->bounds(), nullptr);
            }
        }
    }

    // Whether `rect` (window coordinates) keeps inside, give or take the tolerance.
    bool holds(const gfx::Rect& rect) const {
        constexpr double t = LayoutCheck::kTolerance;
        return rect.minX() >= minX_ - t && rect.maxX() <= maxX_ + t && rect.minY() >= minY_ - t &&
               rect.maxY() <= maxY_ + t;
    }

    // Whether text in `rect` (window coordinates) runs up to the window's
    // left or right edge, where no sideways scrolling moves it away.
    bool crowdsWindowSide(const gfx::Rect& rect) const {
        return !openX_ && !window_.isNull() &&
               (rect.minX() < window_.minX() + kSideEdgeMargin || rect.maxX() > window_.maxX() - kSideEdgeMargin);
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
    gfx::Rect window_ = gfx::Rect::null();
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

gfx::Rect inWindow(const View& view, const gfx::Rect& rect) {
    return rect.isNull() ? rect : view.convertRectToView(rect, nullptr);
}

bool paintsBackground(const View& view) {
    return view.backgroundColor().isPattern() || view.backgroundColor().alpha() > 0.5 ||
           view.drawsHidingSurface();
}

// Whether `later`, drawn after `earlier`, stands on a surface of its own
// that hides `earlier` where they meet (a table's pinned header with its
// background, over a row scrolled under it).
bool onSurfaceOver(const View& later, const View& earlier) {
    for (auto surface = later.superview(); surface && !earlier.isDescendantOfView(surface.get());
         surface = surface->superview()) {
        if (paintsBackground(*surface)) {
            return true;
        }
    }
    return false;
}

// The view under `point` that takes touches, were the branch that holds
// `hit` (from the nearest ancestor it shares with `view` down) not there.
std::shared_ptr<View> hitBeneathBranch(Window& window, gfx::Point point, const std::shared_ptr<View>& hit,
                                       const View& view) {
    std::shared_ptr<View> branch = hit;
    while (branch->superview() && !view.isDescendantOfView(branch->superview().get())) {
        branch = branch->superview();
    }
    const bool enabled = branch->isUserInteractionEnabled();
    branch->setUserInteractionEnabled(false);
    auto beneath = window.hitTest(point);
    branch->setUserInteractionEnabled(enabled);
    return beneath;
}

// A view that some other view covers (a menu's tap catcher over a screen
// slid aside, an alert's dimming, a table's pinned header, a form sheet
// over the map) is out of the user's sight or reach by design. A label or
// control on top is no cover, that is an overlap, unless it lies on a
// surface of its own that hides the view, or something else lies between
// them (the dimming under a sheet whose button stands over the view).
bool coveredByAnother(Window& window, const LayoutCheck::Shown& entry) {
    const gfx::Point point = entry.rect.center();
    const auto hit = window.hitTest(point);
    if (!hit || hit->isDescendantOfView(entry.view.get()) || entry.view->isDescendantOfView(hit.get())) {
        return false;
    }
    if (!dynamic_cast<const Label*>(hit.get()) && !dynamic_cast<const Control*>(hit.get())) {
        return true;
    }
    if (onSurfaceOver(*hit, *entry.view)) {
        return true;
    }
    const auto beneath = hitBeneathBranch(window, point, hit, *entry.view);
    return beneath && !beneath->isDescendantOfView(entry.view.get()) &&
           !entry.view->isDescendantOfView(beneath.get()) && !dynamic_cast<const Label*>(beneath.get()) &&
           !dynamic_cast<const Control*>(beneath.get());
}

bool insideControl(const View& view) {
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (dynamic_cast<const Control*>(ancestor.get())) {
            return true;
        }
    }
    return false;
}

// An image that fills the view it lies in, drawn behind its content (a
// screen's backdrop): where it reaches past the window, nothing is lost.
bool isBackdrop(const View& view) {
    const auto holder = view.superview();
    if (!holder) {
        return false;
    }
    constexpr double t = LayoutCheck::kTolerance;
    const gfx::Rect frame = view.frame();
    const gfx::Rect area = holder->bounds();
    return frame.minX() <= area.minX() + t && frame.minY() <= area.minY() + t && frame.maxX() >= area.maxX() - t &&
           frame.maxY() >= area.maxY() - t;
}

// An image view that shows a picture of its own, not as part of a control,
// or a row's drawn disclosure mark or checkmark, which is as much a
// picture to the eye.
bool showsImage(const View& view) {
    if (dynamic_cast<const CellAccessoryView*>(&view)) {
        return !insideControl(view);
    }
    const auto* image = dynamic_cast<const ImageView*>(&view);
    return image && image->displayedImage() && !insideControl(view);
}

// What a label, a control or a text view shows, in window coordinates and
// within what can be seen of it (a label its letters); null for other
// views, and for a control's own labels, which its footprint holds.
gfx::Rect footprint(const LayoutCheck::Shown& entry) {
    const View& view = *entry.view;
    const bool label = dynamic_cast<const Label*>(&view) != nullptr;
    const bool showsText = label || dynamic_cast<const TextView*>(&view) != nullptr;
    if ((!showsText && !dynamic_cast<const Control*>(&view)) || (label && insideControl(view))) {
        return gfx::Rect::null();
    }
    const gfx::Rect occupied = inWindow(view, view.occupiedRect());
    return occupied.isNull() ? occupied : occupied.intersection(entry.rect);
}

// What an image view shows, in window coordinates, as footprint() does for
// labels and controls. A turned image (a direction arrow) fills little of
// the box around it, so it is left out, and so is a backdrop.
gfx::Rect imageFootprint(const LayoutCheck::Shown& entry) {
    const View& view = *entry.view;
    const gfx::AffineTransform& turn = view.transform();
    if (!showsImage(view) || turn.b != 0 || turn.c != 0 || isBackdrop(view)) {
        return gfx::Rect::null();
    }
    const gfx::Rect occupied = inWindow(view, view.occupiedRect());
    return occupied.isNull() ? occupied : occupied.intersection(entry.rect);
}

// A label's, control's or picture's footprint, whichever it has.
gfx::Rect anyFootprint(const LayoutCheck::Shown& entry) {
    const gfx::Rect shows = footprint(entry);
    return shows.isEmpty() ? imageFootprint(entry) : shows;
}

// The table row that `view` is part of, if any.
const TableViewCell* enclosingRow(const View& view) {
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (const auto* row = dynamic_cast<const TableViewCell*>(ancestor.get())) {
            return row;
        }
    }
    return nullptr;
}

bool related(const View& first, const View& second) {
    return &first == &second || first.isDescendantOfView(&second) || second.isDescendantOfView(&first);
}

// How much wider than its text a summary's line must leave room before a
// cut in it counts: the gap that sets two texts apart.
constexpr double kRoomToSpare = 10;
// A line a few points short of its text is a matter of taste; one that
// leaves this share of its row's width empty beside a cut text was laid out
// for another width than the row's.
constexpr double kUnusedShareOfRow = 0.25;

// What a view takes of a row's line: its footprint, or for a picture's
// place whose picture has not come (a forecast strip still loading) the
// place itself.
gfx::Rect placeInLine(const LayoutCheck::Shown& entry) {
    const gfx::Rect shows = anyFootprint(entry);
    const View& view = *entry.view;
    const gfx::AffineTransform& turn = view.transform();
    if (!shows.isEmpty() || !dynamic_cast<const ImageView*>(&view) || insideControl(view) || turn.b != 0 ||
        turn.c != 0 || isBackdrop(view)) {
        return shows;
    }
    return entry.rect;
}

// Whether a one-line label that is cut short by design could show all of
// its text in its row: from the label's text to whatever stands next in the
// text's line beyond the label's box (or to the row's end) there is room
// for the whole text, and a good share of the row lies unused beside the
// label. What stands within the label's own box does not end the room: a
// part left there by a layout for another width is the fault itself. A
// label laid out for a narrower row than the one it stands in is cut with
// room to spare beside it.
bool rowHasRoomFor(const Label& label, const std::vector<LayoutCheck::Shown>& shown) {
    const TableViewCell* row = enclosingRow(label);
    const gfx::Rect text = inWindow(label, label.occupiedRect());
    if (!row || label.numberOfLines() != 1 || text.isNull()) {
        return false;
    }
    const double left = text.minX();
    const double boxEnd = inWindow(label, label.bounds()).maxX() - LayoutCheck::kTolerance;
    const gfx::Rect rowArea = inWindow(*row, row->bounds());
    double right = rowArea.maxX();
    for (const auto& entry : shown) {
        if (related(*entry.view, label) || !entry.view->isDescendantOfView(row)) {
            continue;
        }
        const gfx::Rect area = placeInLine(entry);
        const double sharedHeight = std::min(area.maxY(), text.maxY()) - std::max(area.minY(), text.minY());
        if (!area.isEmpty() && sharedHeight > LayoutCheck::kTolerance && area.minX() >= boxEnd) {
            right = std::min(right, area.minX());
        }
    }
    const double room = right - left;
    return room >= label.sizeThatFits({}).width + kRoomToSpare &&
           room - label.bounds().width() >= rowArea.width() * kUnusedShareOfRow;
}

void reviewText(Window& window, const LayoutCheck::Shown& entry, const std::vector<LayoutCheck::Shown>& shown,
                std::vector<LayoutFinding>& findings) {
    const auto& view = entry.view;
    const auto& label = static_cast<const Label&>(*view);
    if (label.text().empty()) {
        return;
    }
    if (label.isTruncated()) {
        if (!(label.truncatesByDesign() && truncatingMode(label.lineBreakMode()))) {
            findings.push_back({LayoutFinding::Kind::CutText, view, nullptr,
                                "text cut: " + where(label) + " does not show all of its text"});
        } else if (rowHasRoomFor(label, shown)) {
            findings.push_back({LayoutFinding::Kind::CutText, view, nullptr,
                                "text cut: " + where(label) + " is cut short though its row has room for it"});
        }
        return;
    }
    // Text taller than its label spills over the edges unharmed unless a
    // view around it clips there.
    const DesignArea area(label);
    if (!area.holds(inWindow(label, label.textRect())) && !coveredByAnother(window, entry)) {
        findings.push_back({LayoutFinding::Kind::CutText, view, nullptr,
                            "text cut: " + where(label) + " is clipped by the views around it"});
    } else if (area.crowdsWindowSide(inWindow(label, label.occupiedRect())) && !coveredByAnother(window, entry)) {
        findings.push_back({LayoutFinding::Kind::CutText, view, nullptr,
                            "text cut: " + where(label) + " runs up to the window's edge"});
    }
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

// A view within another shares its area by design, except that a text
// view's own text lies beneath whatever it holds (a character count).
bool nestedByDesign(const View& first, const View& second) {
    if (second.isDescendantOfView(&first)) {
        return !dynamic_cast<const TextView*>(&first);
    }
    if (first.isDescendantOfView(&second)) {
        return !dynamic_cast<const TextView*>(&second);
    }
    return false;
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
                nestedByDesign(*first, *second) || placedApartByContent(*first, *second) ||
                onSurfaceOver(*second, *first)) {
                continue;
            }
            findings.push_back(
                {LayoutFinding::Kind::Overlap, first, second,
                 "overlap: " + where(*first) + " and " + where(*second) + " share " + rectText(shared)});
        }
    }
}

// Whether `area` (window coordinates) lies wholly above the content of a
// scroll view around `view` that a finger pulls down past its top: a
// list's pull-to-refresh header waits there out of sight.
bool abovePulledContent(const View& view, const gfx::Rect& area) {
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        const auto* scroll = dynamic_cast<const ScrollView*>(ancestor.get());
        if (scroll && scroll->isScrollEnabled() && scroll->bounces() &&
            scroll->convertRectFromView(area, nullptr).maxY() <= LayoutCheck::kTolerance) {
            return true;
        }
    }
    return false;
}

// The nearest view around `view` (or itself) that takes its room from the
// content: a bar, a toolbar, or a view that reserves its area.
const View* roomTakerAround(const std::shared_ptr<View>& view) {
    for (auto each = view; each; each = each->superview()) {
        if (TapReach::takesRoomFromContent(*each)) {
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
// `cover`; a view whose content the user pans (a map) can move anything out
// but what stands on a surface over that content (a callout).
bool scrollFrees(const View& view, const gfx::Rect& area, const gfx::Rect& cover, const gfx::Rect& window) {
    if (pannedAround(view)) {
        return true;
    }
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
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

// Whether a scroll view around `view` moves its content along the axis.
bool outerScrollMoves(const View& view, bool horizontal) {
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        const auto* scroll = dynamic_cast<const ScrollView*>(ancestor.get());
        if (scroll && scroll->isScrollEnabled()) {
            const gfx::Point low = scroll->minimumContentOffset();
            const gfx::Point high = scroll->maximumContentOffset();
            if (horizontal ? high.x > low.x + LayoutCheck::kTolerance : high.y > low.y + LayoutCheck::kTolerance) {
                return true;
            }
        }
    }
    return false;
}

// What a scroll view holds, in its content's coordinates: a table's rows
// and its header and footer views (the spacing around its sections shows
// nothing), another scroll view's whole content.
gfx::Rect heldContent(ScrollView& scroll) {
    auto* table = dynamic_cast<TableView*>(&scroll);
    if (!table) {
        return {{0, 0}, scroll.contentSize()};
    }
    gfx::Rect held = gfx::Rect::null();
    const auto hold = [&held](const gfx::Rect& part) {
        if (!part.isEmpty()) {
            held = held.isNull() ? part : held.unionWith(part);
        }
    };
    for (long section = 0; section < table->numberOfSections(); ++section) {
        const long rows = table->numberOfRowsInSection(section);
        if (rows > 0) {
            hold(table->rectForRowAtIndexPath({section, 0}));
            hold(table->rectForRowAtIndexPath({section, rows - 1}));
        }
    }
    for (const auto& edge : {table->tableHeaderView(), table->tableFooterView()}) {
        if (edge && !edge->isHidden()) {
            hold(edge->frame());
        }
    }
    return held;
}

// Whether the content of `scroll` can move out from under `overlap`, the
// part of what it shows (`viewport`, window coordinates) that a cover along
// one whole edge hides: its far end scrolled up to the cover's inner edge.
// Content drawn by its own views (a graph) is held to it as much as labels.
// A cover at a side (the column) is held to content that scrolls sideways;
// a list's rows span its width, and what they show beside the column is
// for the labels, controls and pictures in them to keep clear of.
bool contentScrollsClear(ScrollView& scroll, const gfx::Rect& viewport, const gfx::Rect& overlap) {
    constexpr double t = LayoutCheck::kTolerance;
    const gfx::Rect held = heldContent(scroll);
    if (held.isEmpty()) {
        return true;
    }
    const gfx::Rect content = scroll.convertRectToView(held, nullptr);
    const gfx::Point offset = scroll.contentOffset();
    const gfx::Point low = scroll.isScrollEnabled() ? scroll.minimumContentOffset() : offset;
    const gfx::Point high = scroll.isScrollEnabled() ? scroll.maximumContentOffset() : offset;
    const bool acrossWhole = overlap.width() >= viewport.width() - t;
    const bool downWhole = overlap.height() >= viewport.height() - t && high.x > low.x + t;
    if (acrossWhole && overlap.maxY() >= viewport.maxY() - t && !outerScrollMoves(scroll, false)) {
        return content.maxY() - (high.y - offset.y) <= overlap.minY() + t;
    }
    if (acrossWhole && overlap.minY() <= viewport.minY() + t && !outerScrollMoves(scroll, false)) {
        return content.minY() + (offset.y - low.y) >= overlap.maxY() - t;
    }
    if (downWhole && overlap.maxX() >= viewport.maxX() - t && !outerScrollMoves(scroll, true)) {
        return content.maxX() - (high.x - offset.x) <= overlap.minX() + t;
    }
    if (downWhole && overlap.minX() <= viewport.minX() + t && !outerScrollMoves(scroll, true)) {
        return content.minX() + (offset.x - low.x) >= overlap.maxX() - t;
    }
    return true;
}

// Whether a view within `holder` was found under a cover already.
bool coveredWithin(const View& holder, const std::vector<LayoutFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [&](const LayoutFinding& finding) {
        return finding.kind == LayoutFinding::Kind::Covered && finding.view->isDescendantOfView(&holder);
    });
}

// What a table or another scroll view holds scrolls clear of the bars,
// toolbars and advertising that lie over an edge of it, whatever draws it
// (a graph drawn by its own view); reported once, for the scroll view,
// unless a label, control or picture in it was.
void reviewScrolledContent(Window& window, const std::vector<LayoutCheck::Shown>& shown,
                           const std::vector<const LayoutCheck::Shown*>& covers, std::vector<LayoutFinding>& findings) {
    for (const auto& entry : shown) {
        auto* scroll = dynamic_cast<ScrollView*>(entry.view.get());
        if (!scroll || roomTakerAround(entry.view) || coveredWithin(*scroll, findings)) {
            continue;
        }
        for (const auto* cover : covers) {
            const gfx::Rect overlap = entry.rect.intersection(cover->rect);
            if (overlap.isNull() || overlap.width() <= LayoutCheck::kTolerance ||
                overlap.height() <= LayoutCheck::kTolerance || cover->view->isDescendantOfView(scroll)) {
                continue;
            }
            const auto hit = window.hitTest(overlap.center());
            const auto beneath = hitPassingOver(window, overlap.center(), covers);
            if (!hit || !roomTakerAround(hit) || !beneath || !beneath->isDescendantOfView(scroll) ||
                contentScrollsClear(*scroll, entry.rect, overlap)) {
                continue;
            }
            findings.push_back({LayoutFinding::Kind::Covered, entry.view, cover->view,
                                "covered: what " + where(*scroll) + " holds lies under " + where(*cover->view) +
                                    " at " + rectText(overlap) + ", and no scrolling brings it clear"});
            break;
        }
    }
}

// Labels, controls and pictures under a bar, a toolbar or a view that
// reserves its area, where it lies on top of them and nothing else would
// hide them (a sheet or an alert in front hides both; a menu's tap catcher
// covers a screen slid aside). A picture takes no touches, so a finger there
// reaches the view it lies in. A list's pull-to-refresh header waits under
// the bar by design.
void reviewCovering(Window& window, const std::vector<LayoutCheck::Shown>& shown,
                    std::vector<LayoutFinding>& findings) {
    std::vector<const LayoutCheck::Shown*> covers;
    for (const auto& entry : shown) {
        if (TapReach::takesRoomFromContent(*entry.view)) {
            covers.push_back(&entry);
        }
    }
    if (covers.empty()) {
        return;
    }
    const gfx::Rect windowRect = window.convertRectToView(window.bounds(), nullptr);
    for (const auto& entry : shown) {
        const gfx::Rect area = anyFootprint(entry);
        if (area.isEmpty() || roomTakerAround(entry.view) || abovePulledContent(*entry.view, area)) {
            continue;
        }
        for (const auto* cover : covers) {
            const gfx::Rect shared = area.intersection(cover->rect);
            if (shared.isNull() || shared.width() <= LayoutCheck::kTolerance ||
                shared.height() <= LayoutCheck::kTolerance) {
                continue;
            }
            const auto hit = window.hitTest(shared.center());
            if (!hit || !roomTakerAround(hit) || scrollFrees(*entry.view, area, cover->rect, windowRect)) {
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
    reviewScrolledContent(window, shown, covers, findings);
}

// What a view that the check places shows, in its own coordinates: a
// label's text, a picture's image, a control's or a reserving view's whole
// bounds. Null for anything else, and for a backdrop.
gfx::Rect placedArea(const View& view) {
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        return insideControl(view) ? gfx::Rect::null() : label->textRect();
    }
    if (showsImage(view)) {
        return isBackdrop(view) ? gfx::Rect::null() : view.occupiedRect();
    }
    if ((dynamic_cast<const Control*>(&view) && !insideControl(view)) || view.reservesArea()) {
        return view.bounds();
    }
    return gfx::Rect::null();
}

// A control, an image or a view that reserves its area beyond the window.
void reviewPlacement(Window& window, const LayoutCheck::Shown& entry, std::vector<LayoutFinding>& findings) {
    const View& view = *entry.view;
    const gfx::Rect area = inWindow(view, placedArea(view));
    if (area.isNull() || DesignArea(view).holds(area) || coveredByAnother(window, entry)) {
        return;
    }
    findings.push_back({LayoutFinding::Kind::OutsideWindow, entry.view, nullptr,
                        "outside: " + where(view) + " reaches to " + rectText(area) +
                            ", beyond what the window shows"});
}

// Labels, controls and pictures that nothing hides (no hidden or
// transparent view around them) but that lie wholly where the window and
// the views around them show nothing, and no scrolling brings them, having
// strayed out of the nearest view around them that does show: a button laid
// out for a wider screen than its row's. What lies within a view that a
// screen moves aside (a menu slides the screen beneath it over) is only
// out of sight.
void reviewUnseen(const std::shared_ptr<View>& view, const std::unordered_set<const View*>& seen,
                  const View* shownAround, std::vector<LayoutFinding>& findings) {
    if (view->isHidden() || view->alpha() < 0.01) {
        return;
    }
    const gfx::AffineTransform& turn = view->transform();
    if (seen.contains(view.get())) {
        shownAround = view.get();
    } else if (shownAround && turn.b == 0 && turn.c == 0) {
        const gfx::Rect area = inWindow(*view, placedArea(*view));
        const gfx::Rect around = inWindow(*shownAround, shownAround->bounds());
        if (!area.isNull() && !view->reservesArea() && !DesignArea(*view).holds(area) &&
            !around.insetBy(-LayoutCheck::kTolerance, -LayoutCheck::kTolerance).contains(area) &&
            !abovePulledContent(*view, area)) {
            findings.push_back({LayoutFinding::Kind::OutsideWindow, view, nullptr,
                                "outside: " + where(*view) + " lies at " + rectText(area) +
                                    ", wholly beyond what the window shows"});
        }
    }
    for (const auto& subview : view->subviews()) {
        reviewUnseen(subview, seen, shownAround, findings);
    }
}

// Whether a scroll view within the row holds `view`: it lies where the
// scroll view's content puts it (a table of forecast columns scrolled
// sideways), not where the row does.
bool scrolledWithinRow(const View& view, const TableViewCell& row) {
    for (auto ancestor = view.superview(); ancestor && ancestor.get() != &row; ancestor = ancestor->superview()) {
        if (dynamic_cast<const ScrollView*>(ancestor.get())) {
            return true;
        }
    }
    return false;
}

// The parts of a table row (its labels' letters, its controls and
// pictures) lie within the row: a part laid out for another width than the
// row's own spills into the next row or past the table.
void reviewRows(const std::vector<LayoutCheck::Shown>& shown, const std::unordered_set<const View*>& reported,
                std::vector<LayoutFinding>& findings) {
    for (const auto& entry : shown) {
        const View& view = *entry.view;
        const TableViewCell* row = enclosingRow(view);
        if (!row || reported.contains(&view) || scrolledWithinRow(view, *row)) {
            continue;
        }
        // A turned picture (a direction arrow) fills little of the box
        // around it, which may stray where the picture does not.
        const gfx::AffineTransform& turn = view.transform();
        const gfx::Rect part = inWindow(view, dynamic_cast<const Label*>(&view) ? view.occupiedRect()
                                                                                : placedArea(view));
        if (part.isNull() || (dynamic_cast<const Label*>(&view) && insideControl(view)) || turn.b != 0 ||
            turn.c != 0) {
            continue;
        }
        constexpr double t = LayoutCheck::kTolerance;
        const gfx::Rect bounds = inWindow(*row, row->bounds());
        if (part.minX() >= bounds.minX() - t && part.maxX() <= bounds.maxX() + t && part.minY() >= bounds.minY() - t &&
            part.maxY() <= bounds.maxY() + t) {
            continue;
        }
        findings.push_back({LayoutFinding::Kind::OutsideRow, entry.view, nullptr,
                            "outside its row: " + where(view) + " reaches to " + rectText(part) +
                                ", beyond its row at " + rectText(bounds)});
    }
}

// Whether the view and every view around it take touches: a control that
// the screen made untouchable is out of reach on purpose.
bool takesTouches(const View& view) {
    for (const View* each = &view; each; each = each->superview().get()) {
        if (!each->isUserInteractionEnabled()) {
            return false;
        }
    }
    return true;
}

std::string pointText(gfx::Point point) {
    std::ostringstream text;
    text << "(" << point.x << "," << point.y << ")";
    return text.str();
}

std::string sizeText(gfx::Size size) {
    std::ostringstream text;
    text << size.width << "x" << size.height;
    return text.str();
}

// A control in front of another takes the taps where they meet: an overlap
// where it shows, and by design where the one behind is a clear tap area
// (a callout's, under its buttons).
bool coveredByControl(const TapReach::Result& result) {
    return result.taker && (dynamic_cast<const Control*>(result.taker.get()) || insideControl(*result.taker));
}

// Enabled controls that a tap at their centre does not reach, wherever
// their scroll views go, or that no scrolling brings wholly into the
// window. What the user pans into view (a map's markers) moves where the
// finger wants it.
void reviewReach(Window& window, const std::vector<LayoutCheck::Shown>& shown,
                 const std::unordered_set<const View*>& reported, std::vector<LayoutFinding>& findings) {
    const TapReach reach(window);
    for (const auto& entry : shown) {
        const auto* control = dynamic_cast<const Control*>(entry.view.get());
        if (!control || !control->isEnabled() || reported.contains(control) || insideControl(*control) ||
            !takesTouches(*control) || pannedAround(*control)) {
            continue;
        }
        const TapReach::Result result = reach.of(entry.view);
        if (result.verdict == TapReach::Verdict::HiddenByDesign) {
            continue;
        }
        if (!reach.fitsByScrolling(*control)) {
            findings.push_back({LayoutFinding::Kind::OutsideWindow, entry.view, nullptr,
                                "outside: " + where(*control) +
                                    ": no scrolling brings all of it into the window at once"});
            continue;
        }
        if (result.verdict == TapReach::Verdict::Reached ||
            (result.verdict == TapReach::Verdict::Covered && coveredByControl(result))) {
            continue;
        }
        const std::string taker = result.taker ? "lands on " + where(*result.taker) : "reaches no view";
        const std::string why = result.verdict == TapReach::Verdict::Outside
                                    ? ", outside the views that hold it"
                                    : ", and no scrolling brings it clear";
        findings.push_back({LayoutFinding::Kind::OutOfReach, entry.view, result.taker,
                            "out of reach: " + where(*control) + ": a tap at its centre " +
                                pointText(result.centre) + " " + taker + why});
    }
}

// Views that show a picture made for another size than their own.
void reviewPictureSizes(const std::vector<LayoutCheck::Shown>& shown, std::vector<LayoutFinding>& findings) {
    constexpr double t = LayoutCheck::kTolerance;
    for (const auto& entry : shown) {
        const auto made = entry.view->shownPictureSize();
        const gfx::Size own = entry.view->bounds().size;
        if (!made || (std::abs(made->width - own.width) <= t && std::abs(made->height - own.height) <= t)) {
            continue;
        }
        findings.push_back({LayoutFinding::Kind::PictureOfOtherSize, entry.view, nullptr,
                            "picture of another size: " + where(*entry.view) + " shows a picture made for " +
                                sizeText(*made) + ", not for its own " + sizeText(own)});
    }
}

// How far a scroll view's offset lies beyond what a user can scroll to,
// along its farther axis: zero within its content.
double distancePastContent(const ScrollView& scroll) {
    const gfx::Point offset = scroll.contentOffset();
    const gfx::Point low = scroll.minimumContentOffset();
    const gfx::Point high = scroll.maximumContentOffset();
    return std::max({0.0, offset.x - high.x, offset.y - high.y, low.x - offset.x, low.y - offset.y});
}

// Scroll views at rest that show empty space past their content: a list
// left scrolled to an end that has since moved. A finger pulling the
// content past an edge, or letting it spring back, is no fault; nor is
// content shorter than its view, which stands at its start.
void reviewScrolledPastContent(Window& window, const std::vector<LayoutCheck::Shown>& shown,
                               std::vector<LayoutFinding>& findings) {
    for (const auto& entry : shown) {
        const auto* scroll = dynamic_cast<const ScrollView*>(entry.view.get());
        if (!scroll || scroll->isTracking() || scroll->isDragging() || scroll->isDecelerating()) {
            continue;
        }
        const double past = distancePastContent(*scroll);
        if (past <= LayoutCheck::kEmptySpacePastContent || coveredByAnother(window, entry)) {
            continue;
        }
        findings.push_back({LayoutFinding::Kind::ScrolledPastContent, entry.view, nullptr,
                            "scrolled past its content: " + where(*scroll) + " shows " +
                                describeNumber(past) + " points of nothing beyond its content " +
                                sizeText(scroll->contentSize()) + ", where no finger can scroll"});
    }
}

// How dark a colour may be and still read as the black behind the screens.
constexpr double kPlainBlack = 0.02;

// Whether `view` paints a backdrop of its own: a surface, a pattern or a
// colour other than the plain black that shows behind every screen (the
// window's, the side menu's).
bool paintsOwnBackdrop(const View& view) {
    const gfx::Color& colour = view.backgroundColor();
    const bool plainBlack = !colour.isPattern() && colour.white() < kPlainBlack;
    return view.drawsHidingSurface() || (paintsBackground(view) && !plainBlack);
}

// The view that a screen's main scroll view (a list, a page of text) is
// laid out within: the nearest container around it (a navigation
// controller's, a screen's own root laid out by its owner). Null for a
// scroll view within another, and where a view around it paints a backdrop
// of its own: what the screen leaves beside its list then shows that
// backdrop, by design.
std::shared_ptr<View> bareHolderOf(const ScrollView& scroll) {
    std::shared_ptr<View> holder;
    for (auto ancestor = scroll.superview(); ancestor; ancestor = ancestor->superview()) {
        if (dynamic_cast<const ScrollView*>(ancestor.get()) || paintsOwnBackdrop(*ancestor)) {
            return nullptr;
        }
        if (!holder && dynamic_cast<const ContainerView*>(ancestor.get())) {
            holder = ancestor;
        }
    }
    return holder;
}

// Whether a visible view other than `scroll`'s own and those around it
// shows at `point` (window coordinates): a bar, the advertising, another
// part of the screen.
bool filledBesides(const std::vector<LayoutCheck::Shown>& shown, const ScrollView& scroll, gfx::Point point) {
    return std::any_of(shown.begin(), shown.end(), [&](const LayoutCheck::Shown& entry) {
        return entry.rect.contains(point) && !related(*entry.view, scroll);
    });
}

// Whether nothing shows along the middle of `strip` (window coordinates)
// at a quarter, half and three quarters of its length.
bool stripShowsNothing(const std::vector<LayoutCheck::Shown>& shown, const ScrollView& scroll,
                       const gfx::Rect& strip) {
    const bool upright = strip.height() > strip.width();
    for (const double share : {0.25, 0.5, 0.75}) {
        const gfx::Point point = upright ? gfx::Point{strip.midX(), strip.minY() + share * strip.height()}
                                         : gfx::Point{strip.minX() + share * strip.width(), strip.midY()};
        if (!filledBesides(shown, scroll, point)) {
            return true;
        }
    }
    return false;
}

// The strips that `own` leaves at each side within `area` (both in window
// coordinates), those wider than a sliver.
std::vector<gfx::Rect> stripsBeside(const gfx::Rect& own, const gfx::Rect& area) {
    const gfx::Rect sides[] = {
        {own.maxX(), own.minY(), area.maxX() - own.maxX(), own.height()},
        {area.minX(), own.minY(), own.minX() - area.minX(), own.height()},
        {own.minX(), own.maxY(), own.width(), area.maxY() - own.maxY()},
        {own.minX(), area.minY(), own.width(), own.minY() - area.minY()},
    };
    std::vector<gfx::Rect> strips;
    for (const gfx::Rect& side : sides) {
        const gfx::Rect strip =
            side.width() > 0 && side.height() > 0 ? side.intersection(area) : gfx::Rect::null();
        if (!strip.isNull() && std::min(strip.width(), strip.height()) > LayoutCheck::kNarrowestEmptyStrip) {
            strips.push_back(strip);
        }
    }
    return strips;
}

// A screen's list or page that stops short of the container it lies in,
// leaving a strip beside it where nothing shows but the black behind the
// screens: room made for the advertising column that is not there, or a
// list laid out for another width. Bars, toolbars, the advertising and the
// screen's other parts fill such strips; a screen that paints a background
// of its own around its list is left alone.
void reviewEmptyStrips(Window& window, const std::vector<LayoutCheck::Shown>& shown,
                       std::vector<LayoutFinding>& findings) {
    const gfx::Rect windowRect = inWindow(window, window.bounds());
    for (const auto& entry : shown) {
        const auto* scroll = dynamic_cast<const ScrollView*>(entry.view.get());
        const auto holder = scroll ? bareHolderOf(*scroll) : nullptr;
        if (!holder || pannedAround(*scroll) || coveredByAnother(window, entry)) {
            continue;
        }
        const gfx::Rect area = inWindow(*holder, holder->bounds()).intersection(windowRect);
        for (const gfx::Rect& strip : stripsBeside(inWindow(*scroll, scroll->bounds()), area)) {
            if (stripShowsNothing(shown, *scroll, strip)) {
                findings.push_back({LayoutFinding::Kind::EmptyStrip, entry.view, holder,
                                    "empty strip: " + where(*scroll) + " leaves " + rectText(strip) + " of " +
                                        where(*holder) + " beside it, where nothing shows"});
                break;
            }
        }
    }
}

} // namespace

std::vector<LayoutFinding> LayoutCheck::review(Window& window, const std::vector<Shown>& shown) {
    std::vector<LayoutFinding> findings;
    std::unordered_set<const View*> seen;
    for (const auto& entry : shown) {
        seen.insert(entry.view.get());
        if (dynamic_cast<const Label*>(entry.view.get())) {
            reviewText(window, entry, shown, findings);
        } else {
            reviewPlacement(window, entry, findings);
        }
    }
    for (const auto& subview : window.subviews()) {
        reviewUnseen(subview, seen, &window, findings);
    }
    std::unordered_set<const View*> reported;
    for (const auto& finding : findings) {
        reported.insert(finding.view.get());
    }
    reviewRows(shown, reported, findings);
    reviewOverlaps(window, shown, findings);
    reviewCovering(window, shown, findings);
    for (const auto& finding : findings) {
        reported.insert(finding.view.get());
    }
    reviewReach(window, shown, reported, findings);
    reviewPictureSizes(shown, findings);
    reviewScrolledPastContent(window, shown, findings);
    reviewEmptyStrips(window, shown, findings);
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
