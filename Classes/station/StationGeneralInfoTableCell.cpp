/*
 * Fills the summary row of a station page with one picture and four labels, all created anew on
 * each call of setTableCell. That method reads the spot and its observation, derives flags from
 * them (down, virtual, own network, nowcast form) and lets these choose texts, picture, rotation
 * and colours. The views join the content view only at the end, once they are configured. The
 * members refer to the views of the last fill, so they are null until setTableCell has run.
 */
#include "Classes/station/StationGeneralInfoTableCell.h"

#include <cmath>

#include "Classes/lists/KRSpotValueFormatter.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/StationCellSupport.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// These two types stand for places without a weather station. In setTableCell the result selects
// the extra note, the arrow picture and the colour of the number.
bool generalInfoIsVirtual(const KRSpot& spot) {
    return spot.type() == KRSpot::NowcastPoint || spot.type() == KRSpot::UserDefinedSpot;
}

// The whole degrees of the reading's direction; none without one or for
// one no whole number holds.
std::optional<std::int32_t> generalInfoDegrees(const KRObservation* observation) {
    const auto direction = observation ? observation->directionInDegree() : std::nullopt;
    // The fraction is cut, not rounded: 247.9 is shown as 247°. The arrow is turned by the full
    // value, so text and arrow may differ by less than a degree.
    return direction ? fnd::WholeNumber::towardZero(*direction) : std::nullopt;
}

} // namespace

StationGeneralInfoTableCell::StationGeneralInfoTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : ui::TableViewCell(key, style, std::move(reuseIdentifier)) {
    StationCellSupport::paintInfoRow(*this);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

std::shared_ptr<StationGeneralInfoTableCell>
StationGeneralInfoTableCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    // Cells are made through fnd::make, which supplies the Passkey that the constructor takes as
    // its first argument.
    return fnd::make<StationGeneralInfoTableCell>(style, std::move(reuseIdentifier));
}

std::string StationGeneralInfoTableCell::className() const {
    return "StationGeneralInfoTableCell";
}

double StationGeneralInfoTableCell::calculateHeightOfTextFromWidth(const std::string& text,
                                                                   const gfx::Font& font, float width,
                                                                   gfx::LineBreakMode lineBreakMode) {
    // Zero lines lifts the line limit, so the text may wrap as often as the width demands.
    // StationGenericTextTableCell measures through this method too, so a change here alters its
    // heights as well.
    gfx::TextStyle style;
    style.font = font;
    style.numberOfLines = 0;
    style.lineBreakMode = lineBreakMode;
    return gfx::TextLayout::measure(text, style, gfx::Size{static_cast<double>(width), 0}).height;
}

void StationGeneralInfoTableCell::setTableCell(const std::shared_ptr<KRSpot>& spot, const gfx::Rect& frame,
                                               std::int32_t mode) {
    // Each fill adds five new views, so the old ones have to go first; otherwise a refill would
    // stack its labels on top of the earlier ones.
    StationCellSupport::purgeContentView(*contentView());
    const double width = frame.size.width;
    const bool nowcastForm = mode == 1;
    // A null spot is accepted: there is then no observation, and the virtual and own-network flags
    // are false. In the normal form all texts stay empty.
    const auto observation = spot ? spot->observation() : nullptr;
    const std::uint64_t status = spot ? spot->spotStatus() : 0;
    const bool down = status == KRSpot::Down;
    const bool virtualSpot = spot && generalInfoIsVirtual(*spot);
    const bool ownNetwork = spot && spot->provider() == KRSpot::kOwnNetworkProvider;

    // The wind and values lines end inside the row, not five points past it.
    label1_ = StationCellSupport::infoLabel({85, 8, width - 90, 20}, "ProximaNova-Bold", 15);
    label1_->setNumberOfLines(1);
    label1_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label1_->setAdjustsFontSizeToFitWidth(true);
    const std::string windText = observation ? observation->windDescString().value_or(std::string()) : "";
    if (nowcastForm) {
        label1_->setText(fnd::LocalizedStrings::localizedString("No weather station here."));
    } else if (const auto degrees = generalInfoDegrees(observation.get()); !down && degrees) {
        label1_->setText(fnd::format("%@ (%d°)", windText, *degrees));
    } else {
        label1_->setText(windText);
    }

    label2_ = StationCellSupport::infoLabel({85, 29, width - 90, 30}, "ProximaNova-Light", 13);
    label2_->setNumberOfLines(0);
    label2_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    if (nowcastForm) {
        label2_->setText(fnd::LocalizedStrings::localizedString("Tap to show Nowcast"));
    } else if (virtualSpot) {
        label2_->setText(fnd::format(
            "%@\r\n%@", KRSpotValueFormatter::additionalValueAbbStringForSpot(*spot, *KRAPI::sharedKRAPI()),
            fnd::LocalizedStrings::localizedString("Experimental data.  No weather station here.")));
    } else {
        label2_->setText(
            spot ? KRSpotValueFormatter::additionalValueAbbStringForSpot(*spot, *KRAPI::sharedKRAPI())
                 : std::string());
    }
    // This has to follow setText, because the size is taken from the text. The virtual form has a
    // second line and needs more height than the plain one.
    label2_->sizeToFit();

    // In a row 320 wide this label ends at x 290, while the two above it start out ending at 315.
    label3_ = StationCellSupport::infoLabel({80, 55, width - 110, 20}, "ProximaNova-Light", 12);
    label3_->setNumberOfLines(0);
    label3_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label3_->setTextAlignment(gfx::TextAlignment::Right);
    label3_->setTextColor(gfx::Color::lightGrayColor());
    label3_->setText(spot ? StationCellSupport::timeLine(*spot) : std::string());

    image_ = fnd::make<ui::ImageView>(gfx::Rect(nowcastForm ? 20 : 8, 20, 40, 40));
    // The order of the tests matters: the own network wins even for a virtual spot. The name is a
    // first choice only, since the nowcast form or a missing direction replaces it below.
    if (ownNetwork) {
        imageName_ = down ? "cell_down_standard.png" : "cell_arrow_premium.png";
    } else if (virtualSpot) {
        imageName_ = "cell_arrow_nowcast";
    } else {
        imageName_ = down ? "cell_down_standard.png" : "cell_arrow_standard.png";
    }
    double turn = 0;
    // Down is tested first, so such a spot keeps the picture chosen above, gets a fixed quarter
    // turn and ignores any direction still in the reading.
    if (down) {
        turn = M_PI / 2;
    } else if (nowcastForm) {
        imageName_ = "vs_square";
    } else if (observation && observation->directionInDegree()) {
        // Degrees become radians for the rotation: 270 / 180 * pi is about 4.71.
        turn = *observation->directionInDegree() / 180.0 * M_PI;
    } else if (ownNetwork) {
        imageName_ = "cell_dot_premium.png";
    } else {
        imageName_ = status == KRSpot::Late ? "cell_dot_pdd_late.png" : "cell_dot_pdd.png";
    }
    image_->setImage(gfx::Image::named(imageName_));
    image_->setTransform(gfx::AffineTransform::rotation(turn));

    // The picture spans y 20 to 60, so its centre is at 40 and the number's label runs from 29 to
    // 51, level with the arrow.
    const double centerY = image_->center().y;
    label4_ = StationCellSupport::infoLabel({50, centerY - 11, 50, 22}, "ProximaNova-Bold", 19);
    if (ownNetwork) {
        label4_->setTextColor(gfx::Color::withRGB255(210, 180, 0));
    } else if (virtualSpot) {
        label4_->setTextColor(gfx::Color::withRGB255(147, 165, 212));
    }
    const auto averageInMPS = observation ? observation->averageInMPS() : std::nullopt;
    // The average is missing without an observation, without a value in it, or when rounding
    // yields no number. The label then gets no text and is hidden below.
    const auto average = averageInMPS ? StationCellSupport::roundHalfUp(*averageInMPS) : std::nullopt;
    if (average) {
        label4_->setText(fnd::format("%d", *average));
    }
    // A spot that is down may still carry an average; its text has been set by now but must not
    // show.
    label4_->setHidden(down || !average || nowcastForm);
    label3_->setHidden(nowcastForm);

    // Later subviews are drawn above earlier ones. The number's label reaches from x 50 to 100 and
    // so overlaps the second text label, which starts at 85; being added last keeps the number on
    // top.
    contentView()->addSubview(image_);
    contentView()->addSubview(label1_);
    contentView()->addSubview(label2_);
    contentView()->addSubview(label3_);
    contentView()->addSubview(label4_);
}
