#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class SegmentedControl;
class Slider;
class Switch;
class TextField;
} // namespace ui

namespace kit {

class FormElement;

// The cell of a form's row: the labels of a table cell, the control the
// element needs (a text field, a slider or a segmented control in the
// content, a switch as the accessory) and an indentation that moves the
// labels right by whole levels.
class FormCell : public ui::TableViewCell {
public:
    explicit FormCell(fnd::Passkey key, ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1);
    ~FormCell() override;

    std::string className() const override;

    // The element the cell shows; not owned.
    std::shared_ptr<FormElement> element() const { return element_.lock(); }
    void setElement(std::weak_ptr<FormElement> element) { element_ = std::move(element); }

    long indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(long level);
    double indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(double width);

    // Null unless the element put one in the cell.
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    void setTextField(std::shared_ptr<ui::TextField> field);
    const std::shared_ptr<ui::Slider>& slider() const { return slider_; }
    void setSlider(std::shared_ptr<ui::Slider> slider);
    const std::shared_ptr<ui::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
    void setSegmentedControl(std::shared_ptr<ui::SegmentedControl> control);
    // The accessory view when it is a switch.
    std::shared_ptr<ui::Switch> switchControl() const;

    void layoutSubviews() override;
    std::string description() const override;

    static constexpr double kDefaultIndentationWidth = 10;
    // The text field and slider start no further left than this share of the
    // content's width, so that their rows line up.
    static constexpr double kMinimumTitleShare = 0.35;

private:
    double controlsLeft(const gfx::Rect& content) const;

    std::weak_ptr<FormElement> element_;
    long indentationLevel_ = 0;
    double indentationWidth_ = kDefaultIndentationWidth;
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::Slider> slider_;
    std::shared_ptr<ui::SegmentedControl> segmentedControl_;
};

} // namespace kit
