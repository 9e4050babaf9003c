#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/TableViewCell.h"

class KRSpot;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// The first row of the station page for a spot: the wind arrow (or the
// status symbol), the average wind as a whole number, the wind text, the
// further values and the age of the latest reading. Every fill rebuilds the
// content; it stays cheap because the page refills it every second.
class StationGeneralInfoTableCell : public ui::TableViewCell {
public:
    StationGeneralInfoTableCell(fnd::Passkey key, ui::TableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<StationGeneralInfoTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                      std::string reuseIdentifier);
    std::string className() const override;

    // Mode 0 is the normal form; mode 1 the "Tap to show Nowcast" form of a
    // nowcast point or user-defined spot while the map shows no nowcast.
    // `frame`'s width lays the labels out. A spot without a reading leaves
    // the texts empty and shows the dot.
    void setTableCell(const std::shared_ptr<KRSpot>& spot, const gfx::Rect& frame, std::int32_t mode = 0);

    static double calculateHeightOfTextFromWidth(const std::string& text, const gfx::Font& font, float width,
                                                 gfx::LineBreakMode lineBreakMode);

    const std::shared_ptr<ui::ImageView>& image() const { return image_; }
    const std::shared_ptr<ui::Label>& label1() const { return label1_; }
    const std::shared_ptr<ui::Label>& label2() const { return label2_; }
    const std::shared_ptr<ui::Label>& label3() const { return label3_; }
    const std::shared_ptr<ui::Label>& label4() const { return label4_; }
    // The bundle image the arrow or symbol shows, for tests and diagnostics.
    const std::string& imageName() const { return imageName_; }

private:
    std::shared_ptr<ui::ImageView> image_;
    std::shared_ptr<ui::Label> label1_;
    std::shared_ptr<ui::Label> label2_;
    std::shared_ptr<ui::Label> label3_;
    std::shared_ptr<ui::Label> label4_;
    std::string imageName_;
};
