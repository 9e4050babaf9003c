/*
 * Places a form row's control beside the title and applies the indentation. The setters swap the
 * old control in the content view for the new one and ask for layout; layoutSubviews then does the
 * positioning, after the base cell has done its own. The text field and the slider share the span
 * that starts at controlsLeft, while a segmented control takes nearly the whole row. Frames given
 * to these controls elsewhere are overwritten at the next layout.
 */
#include "platform/kit/FormCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

namespace kit {

namespace {

// Serves both as the space between title and control and as the side inset of a segmented control,
// so a change moves both.
constexpr double kFormCellGap = 10;
constexpr double kSegmentedInset = 7;
constexpr double kSliderHeight = 31;

// Dropping the cell's pointer alone would leave a replaced control on show, because its superview
// still holds it. Null means there was no control yet.
void detachControl(const std::shared_ptr<ui::View>& control) {
    if (control) {
        control->removeFromSuperview();
    }
}

} // namespace

FormCell::FormCell(fnd::Passkey key, ui::TableViewCellStyle style) : ui::TableViewCell(key, style) {}

FormCell::~FormCell() = default;

std::string FormCell::className() const {
    return "FormCell";
}

void FormCell::setIndentationLevel(long level) {
    // A negative level becomes 0, so an indent never moves the labels left.
    indentationLevel_ = std::max(0L, level);
    setNeedsLayout();
}

void FormCell::setIndentationWidth(double width) {
    indentationWidth_ = std::max(0.0, width);
    setNeedsLayout();
}

void FormCell::setTextField(std::shared_ptr<ui::TextField> field) {
    detachControl(textField_);
    textField_ = std::move(field);
    if (textField_) {
        contentView()->addSubview(textField_);
    }
    setNeedsLayout();
}

void FormCell::setSlider(std::shared_ptr<ui::Slider> slider) {
    detachControl(slider_);
    slider_ = std::move(slider);
    if (slider_) {
        contentView()->addSubview(slider_);
    }
    setNeedsLayout();
}

void FormCell::setSegmentedControl(std::shared_ptr<ui::SegmentedControl> control) {
    detachControl(segmentedControl_);
    segmentedControl_ = std::move(control);
    if (segmentedControl_) {
        contentView()->addSubview(segmentedControl_);
    }
    setNeedsLayout();
}

std::shared_ptr<ui::Switch> FormCell::switchControl() const {
    return std::dynamic_pointer_cast<ui::Switch>(accessoryView());
}

// Finds the left edge for the text field and slider. In content 300 wide starting at 0, the
// minimum share gives 300 * 0.35 = 105: a title ending at 60 leaves the edge at 105, one ending at
// 140 pushes it to 150. Without a title the share does not apply and the edge is the margin plus
// the indent.
double FormCell::controlsLeft(const gfx::Rect& content) const {
    const double indent = static_cast<double>(indentationLevel_) * indentationWidth_;
    double left = content.minX() + kMargin + indent;
    const auto title = const_cast<FormCell*>(this)->textLabel();
    if (title && !title->text().empty()) {
        const double titleWidth = title->sizeThatFits({}).width;
        left =
            std::max(left + titleWidth + kFormCellGap, content.minX() + content.width() * kMinimumTitleShare);
    }
    // A very long title stops the edge at the right margin, which leaves the control a width of 0.
    return std::min(left, content.maxX() - kMargin);
}

void FormCell::layoutSubviews() {
    // The indent below is added to the current frames, so it relies on the base class placing the
    // labels anew in each pass; otherwise they would drift further right every time.
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect content = contentView()->bounds();
    const double indent = static_cast<double>(indentationLevel_) * indentationWidth_;
    if (indent > 0) {
        // The labels and image move right; their right edges stay.
        for (const auto& view : {std::static_pointer_cast<ui::View>(textLabel()),
                                 std::static_pointer_cast<ui::View>(imageView())}) {
            gfx::Rect frame = view->frame();
            // With two levels of 10, a frame at x 10 and 200 wide becomes x 30 and 180 wide; the
            // right edge stays at 210.
            frame.origin.x += indent;
            frame.size.width = std::max(0.0, frame.size.width - indent);
            view->setFrame(frame);
        }
    }
    if (segmentedControl_) {
        // Content of 300 by 44 without indent gives a control at 10, 7 of 280 by 30. An indent of
        // 20 moves it to x 30 and narrows it to 260.
        segmentedControl_->setFrame({content.minX() + kFormCellGap + indent, content.minY() + kSegmentedInset,
                                     std::max(0.0, content.width() - 2 * kFormCellGap - indent),
                                     std::max(0.0, content.height() - 2 * kSegmentedInset)});
    }
    const double left = controlsLeft(content);
    const double width = std::max(0.0, content.maxX() - kMargin - left);
    if (textField_) {
        textField_->setFrame({left, content.minY(), width, content.height()});
    }
    if (slider_) {
        slider_->setFrame({left, content.midY() - kSliderHeight / 2, width, kSliderHeight});
    }
}

std::string FormCell::description() const {
    std::string text = ui::TableViewCell::description();
    if (indentationLevel_ > 0) {
        text += " indent=" + std::to_string(indentationLevel_);
    }
    return text;
}

} // namespace kit
