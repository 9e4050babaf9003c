#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Rect.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// A row of the tide page: the event's name on the left, its time in the
// middle and its value on the right.
class TideObsTableCell : public ui::TableViewCell {
public:
    TideObsTableCell(fnd::Passkey key, ui::TableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<TideObsTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                           std::string reuseIdentifier);
    std::string className() const override;

    // Rebuilds the content for one event; `dateTime` shows from its twelfth
    // character on (the time), and `rect`'s width sets the label widths.
    void setTableCell(const std::string& eventName, const std::string& eventValue,
                      const std::string& dateTime, const gfx::Rect& rect);

    // The time part of a date and time text: from its twelfth character on,
    // empty when it has no more than eleven.
    static std::string timeText(const std::string& dateTime);

    static constexpr double kLabelTop = 3;
    static constexpr double kLabelHeight = 30;

private:
    std::shared_ptr<ui::Label> makeLabel(const gfx::Rect& frame, const std::string& text,
                                         gfx::TextAlignment alignment);

    std::shared_ptr<ui::Label> label1_;
    std::shared_ptr<ui::Label> label2_;
    std::shared_ptr<ui::Label> label3_;
};
