/*
 * Drives a pull-to-refresh header from a table's scroll callbacks. Two flags hold the state:
 * pastThreshold_ says which text and arrow direction a drag last showed, and loading_ separates
 * dragging from a running refresh. Scrolling moves the first flag, the end of a drag can start
 * loading, and startLoading() shows the loading state before it calls refresh(). stopLoading()
 * clears loading_ at once, but the label, arrow and spinner are put back by finishStopLoading()
 * when the slide has ended. The header's place is governed by the table's top content inset, 0 at
 * rest and up to 52 while loading.
 */
#include "platform/kit/PullRefreshTableViewController.h"

#include <numbers>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace kit {

namespace {

const gfx::Color kRefreshTextColor = gfx::Color::withWhite(0.55);

// Takes seconds since 1970, as lastUpdated_ holds them, and shows both date and time in the
// formatter's short style.
std::string lastUpdatedText(double date) {
    fnd::DateFormatter formatter;
    formatter.setDateStyle(fnd::DateFormatter::Style::Short);
    formatter.setTimeStyle(fnd::DateFormatter::Style::Short);
    return "Last updated: " + formatter.format(date);
}

} // namespace

PullRefreshTableViewController::PullRefreshTableViewController(fnd::Passkey key, ui::TableViewStyle style)
    : ui::TableViewController(key, style) {}

PullRefreshTableViewController::~PullRefreshTableViewController() = default;

std::string PullRefreshTableViewController::className() const {
    return "PullRefreshTableViewController";
}

void PullRefreshTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    const auto table = tableView();
    if (!table) {
        return;
    }
    const double width = table->bounds().width();
    // A negative y puts the header above the table's content: it spans -52 to 0, so it is out of
    // sight at offset 0 and comes into view as the offset goes negative.
    refreshHeaderView_ =
        fnd::make<ui::View>(gfx::Rect(0, -kRefreshHeaderHeight, width, kRefreshHeaderHeight));
    refreshHeaderView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    refreshHeaderView_->setBackgroundColor(gfx::Color::clearColor());

    refreshLabel_ = fnd::make<ui::Label>(gfx::Rect(0, 0, width, kRefreshHeaderHeight));
    refreshLabel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    refreshLabel_->setBackgroundColor(gfx::Color::clearColor());
    refreshLabel_->setFont(gfx::Font::boldSystemFont(12));
    refreshLabel_->setTextColor(kRefreshTextColor);
    refreshLabel_->setTextAlignment(gfx::TextAlignment::Center);
    refreshLabel_->setText(textPull_);

    lastUpdatedLabel_ = fnd::make<ui::Label>(gfx::Rect(0, 36, width, 14));
    lastUpdatedLabel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    lastUpdatedLabel_->setBackgroundColor(gfx::Color::clearColor());
    lastUpdatedLabel_->setFont(gfx::Font::systemFont(10));
    lastUpdatedLabel_->setTextColor(kRefreshTextColor);
    lastUpdatedLabel_->setTextAlignment(gfx::TextAlignment::Center);
    lastUpdatedLabel_->setHidden(true);

    // Arrow and spinner share one centre, since 11 + 30 / 2 and 16 + 20 / 2 are both 26, half the
    // header's height. The spinner therefore takes the arrow's place without a jump when loading
    // starts.
    refreshArrow_ = fnd::make<ui::ImageView>(gfx::Rect(11, 11, 30, 30));
    refreshArrow_->setImage(gfx::Image::named("refresh_arrow"));
    refreshArrow_->setContentMode(ui::ContentMode::ScaleAspectFit);

    refreshSpinner_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    refreshSpinner_->setFrame({16, 16, 20, 20});
    refreshSpinner_->setHidesWhenStopped(true);

    refreshHeaderView_->addSubview(refreshLabel_);
    refreshHeaderView_->addSubview(lastUpdatedLabel_);
    refreshHeaderView_->addSubview(refreshArrow_);
    refreshHeaderView_->addSubview(refreshSpinner_);
    table->addSubview(refreshHeaderView_);
}

// The label changes at once only while it is showing the pull text. During loading or past the
// threshold the new text is just stored, and showPullState() or finishStopLoading() puts it up
// later.
void PullRefreshTableViewController::setTextPull(std::string text) {
    textPull_ = std::move(text);
    if (refreshLabel_ && !loading_ && !pastThreshold_) {
        refreshLabel_->setText(textPull_);
    }
}

// Reads the insets and writes them back so that the other three sides keep what the screen gave
// them.
void PullRefreshTableViewController::setTopInset(double top) {
    if (const auto table = tableView()) {
        gfx::EdgeInsets insets = table->contentInset();
        insets.top = top;
        table->setContentInset(insets);
    }
}

// Runs for each scroll step of a pull, so it returns early unless the threshold was crossed;
// otherwise the flip animation would restart with every movement.
void PullRefreshTableViewController::showPullState(bool pastThreshold) {
    if (pastThreshold == pastThreshold_) {
        return;
    }
    pastThreshold_ = pastThreshold;
    ui::View::animate(kFlipAnimationDuration, [this, pastThreshold] {
        if (refreshLabel_) {
            refreshLabel_->setText(pastThreshold ? textRelease_ : textPull_);
        }
        if (refreshArrow_) {
            refreshArrow_->setTransform(pastThreshold ? gfx::AffineTransform::rotation(std::numbers::pi)
                                                      : gfx::AffineTransform::identity());
        }
    });
}

void PullRefreshTableViewController::scrollViewWillBeginDragging(ui::ScrollView&) {}

void PullRefreshTableViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double offset = scrollView.contentOffset().y;
    if (loading_) {
        // While loading, the header stays in view only as far as the user
        // has not scrolled it away.
        if (offset > 0) {
            // The inset follows the offset: at -30 it becomes 30, and once the rows have scrolled
            // past the top it is 0, so no gap stays above them. Beyond -52 it is left as it is.
            setTopInset(0);
        } else if (offset >= -kRefreshHeaderHeight) {
            setTopInset(-offset);
        }
        return;
    }
    // Only a finger's drag changes the state; movement after letting go, such as the bounce back,
    // leaves text and arrow alone.
    if (scrollView.isDragging() && offset < 0) {
        showPullState(offset < -kRefreshHeaderHeight);
    }
}

void PullRefreshTableViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (loading_) {
        return;
    }
    // The boundary counts: letting go at exactly -52 starts loading, at -51 it does not.
    if (scrollView.contentOffset().y <= -kRefreshHeaderHeight) {
        startLoading();
    }
}

void PullRefreshTableViewController::startLoading() {
    if (loading_) {
        return;
    }
    // Set before refresh() runs, so a subclass that has its data at hand may call stopLoading()
    // from inside refresh() and is not turned away by the check there.
    loading_ = true;
    // Cleared without turning the arrow back, as the arrow is hidden during loading; stopLoading()
    // resets its rotation.
    pastThreshold_ = false;
    ui::View::animate(kSlideAnimationDuration, [this] {
        setTopInset(kRefreshHeaderHeight);
        if (refreshLabel_) {
            refreshLabel_->setText(textLoading_);
        }
        if (refreshArrow_) {
            refreshArrow_->setHidden(true);
        }
        if (refreshSpinner_) {
            refreshSpinner_->startAnimating();
        }
    });
    refresh();
}

void PullRefreshTableViewController::stopLoading() {
    if (!loading_) {
        return;
    }
    loading_ = false;
    lastUpdated_ = fnd::Clock::now();
    // The completion runs after the slide, when the screen may already be gone, so it holds the
    // controller weakly and does nothing if it no longer exists.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    ui::View::animate(
        kSlideAnimationDuration,
        [this] {
            setTopInset(0);
            // A table still pulled down is moved to its first row, keeping its horizontal offset;
            // one the user has scrolled further down stays where it is.
            if (const auto table = tableView(); table && table->contentOffset().y < 0) {
                table->setContentOffset({table->contentOffset().x, 0});
            }
            if (refreshArrow_) {
                refreshArrow_->setTransform(gfx::AffineTransform::identity());
            }
        },
        [weakSelf](bool) {
            if (auto self = std::static_pointer_cast<PullRefreshTableViewController>(weakSelf.lock())) {
                self->finishStopLoading();
            }
        });
}

void PullRefreshTableViewController::finishStopLoading() {
    // A new pull may have started loading again while the header slid back.
    if (loading_) {
        // Going on would stop the spinner and bring back the pull text in the middle of the new
        // loading; that loading's own stopLoading() cleans up instead.
        return;
    }
    if (refreshLabel_) {
        refreshLabel_->setText(textPull_);
    }
    if (refreshArrow_) {
        refreshArrow_->setHidden(false);
    }
    if (refreshSpinner_) {
        refreshSpinner_->stopAnimating();
    }
    if (lastUpdatedLabel_ && lastUpdated_) {
        lastUpdatedLabel_->setText(lastUpdatedText(*lastUpdated_));
        lastUpdatedLabel_->setHidden(false);
    }
}

void PullRefreshTableViewController::refresh() {}

} // namespace kit
