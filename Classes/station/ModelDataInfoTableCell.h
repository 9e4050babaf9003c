#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/TableViewCell.h"

class ModelData;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// The first row of the station page for a point tapped on the forecast map:
// the forecast arrow, the model's wind, the step's valid time, the model and
// its run. The two date formatters are made on the first fill and kept.
class ModelDataInfoTableCell : public ui::TableViewCell {
public:
    ModelDataInfoTableCell(fnd::Passkey key, ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ModelDataInfoTableCell() override;
    static std::shared_ptr<ModelDataInfoTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                 std::string reuseIdentifier);
    std::string className() const override;

    // `timeZoneName` names the zone the times show in; an unknown name shows
    // them in the device's zone. No record leaves the texts empty.
    void setTableCell(const std::shared_ptr<ModelData>& modelData, const std::string& modelName,
                      const std::string& timeZoneName, const gfx::Rect& frame);

    static double calculateHeightOfTextFromWidth(const std::string& text, const gfx::Font& font, float width,
                                                 gfx::LineBreakMode lineBreakMode);

    // "kph", "kts", "mps" for the settings 0 to 2, otherwise "mph".
    static std::string speedUnitText();

    const std::shared_ptr<ui::ImageView>& image() const { return image_; }
    const std::shared_ptr<ui::Label>& label1() const { return label1_; }
    const std::shared_ptr<ui::Label>& label2() const { return label2_; }
    const std::shared_ptr<ui::Label>& label3() const { return label3_; }
    const std::shared_ptr<ui::Label>& label4() const { return label4_; }

private:
    std::shared_ptr<ui::ImageView> image_;
    std::shared_ptr<ui::Label> label1_;
    std::shared_ptr<ui::Label> label2_;
    std::shared_ptr<ui::Label> label3_;
    std::shared_ptr<ui::Label> label4_;
    std::optional<fnd::DateFormatter> dateFormatter1_;
    std::optional<fnd::DateFormatter> dateFormatters_;
};
