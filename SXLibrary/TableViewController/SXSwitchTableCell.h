/*
 * Declares a titled row that owns a switch and hands it out, so a screen can read it, set it and
 * listen to it directly.
 */
#pragma once

#include "SXLibrary/TableViewController/SXBaseTableCell.h"

namespace ui {
// A forward declaration is enough for the shared pointer, but code that uses the switch must
// include its header.
class Switch;
}

// A labelled on/off switch. The screen adds its own targets to the switch.
class SXSwitchTableCell : public SXBaseTableCell {
public:
    SXSwitchTableCell(fnd::Passkey, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                      const gfx::Color& labelSelectedColor, std::string reuseIdentifier);
    ~SXSwitchTableCell() override;

    static std::shared_ptr<SXSwitchTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                            const gfx::Color& labelColor,
                                                            const gfx::Color& labelSelectedColor,
                                                            std::string reuseIdentifier = {});

    std::string className() const override;

    const std::shared_ptr<ui::Switch>& onOffSwitch() const { return onOffSwitch_; }
    // Swaps only the pointer: the old switch stays in the content view, and the new one must be
    // added by the caller.
    void setOnOffSwitch(std::shared_ptr<ui::Switch> control) { onOffSwitch_ = std::move(control); }

private:
    std::shared_ptr<ui::Switch> onOffSwitch_;
};
