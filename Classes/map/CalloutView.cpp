/*
 * Builds a map callout's content in code and draws the bubble behind it. loadFromInterfaceFile
 * turns a content name into a height, makes the view, has buildElements create and place the
 * subviews, then applies the fonts. A view made by initWithFrame alone has no elements: their
 * pointers stay null until that loading path or the setters fill them. A button tap runs its own
 * handler, which goes through postButtonAction to the default notification centre, so the view
 * needs no pointer to its listener.
 */
#include "Classes/map/CalloutView.h"

#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// buildElements derives its columns from this width, but the graph's frame and the spinner's
// height there are fixed numbers, so a change here does not move them.
constexpr double kCalloutViewWidth = 180;
constexpr double kCalloutViewButtonRowHeight = 24;
// A title of 11 points may go down to 7.7 points, and one of 10 points down to 7.
constexpr double kCalloutViewMinimumTextScale = 0.7;
// Four buttons share 180 points: "Save Spot" needs a smaller title.
constexpr double kCalloutViewMinimumButtonTitleScale = 0.6;

const gfx::Color kCalloutViewButtonColour = gfx::Color::withRGB(1, 1, 1, 0.2);

// The small white chevron that says more can be shown.
std::shared_ptr<gfx::Image> calloutViewDetailMark() {
    // The stroke is 2 points wide with round ends, so it reaches one point past its corner points:
    // it covers 1 to 7 across and 1 to 11 down and is not cut off by the 8 by 12 canvas.
    // detailIndicator_ has the same size, so the mark is not stretched.
    gfx::ImageContext canvas({8, 12}, 2);
    gfx::DrawingContext& context = canvas.context();
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineWidth(2);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
    context.beginPath();
    context.moveTo({2, 2});
    context.lineTo({6, 6});
    context.lineTo({2, 10});
    context.strokePath();
    return canvas.makeImage();
}

// The callout is narrow: a long name, wind line or run shrinks a little
// before it loses its end.
std::shared_ptr<ui::Label> calloutViewLabel(const gfx::Rect& frame, int lines = 1) {
    // Touches are switched off so that a label does not take a tap meant for the callout. The
    // default is one line; the two labels that pass 0 may wrap over several.
    auto label = fnd::make<ui::Label>(frame);
    label->setTextColor(gfx::Color::whiteColor());
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setNumberOfLines(lines);
    label->setUserInteractionEnabled(false);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(kCalloutViewMinimumTextScale);
    return label;
}

} // namespace

CalloutView::CalloutView(fnd::Passkey key, const gfx::Rect& frame) : ui::View(key, frame) {}

CalloutView::~CalloutView() = default;

std::shared_ptr<CalloutView> CalloutView::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<CalloutView>(frame);
}

std::shared_ptr<CalloutView> CalloutView::loadFromInterfaceFile(const std::string& name) {
    // The heights include the pointer's 15 points, so the bubble itself is 85, 150 or 135 points
    // high.
    double height = 0;
    if (name == "calloutView") {
        height = 100;
    } else if (name == "calloutView1") {
        height = 165;
    } else if (name == "calloutView2") {
        height = 150;
    } else {
        fnd::Log::warning("no callout content named " + name);
        return nullptr;
    }
    // The view must be owned by a shared_ptr before buildElements runs, because that calls
    // shared_from_this; this is why the elements are not built in the constructor.
    auto view = initWithFrame({0, 0, kCalloutViewWidth, height});
    view->setBackgroundColor(gfx::Color::clearColor());
    view->setOpaque(false);
    view->buildElements();
    // Styled once, here: the texts are measured (and shrunk to fit) before
    // the first drawing, and styling while drawing would mark the buttons
    // for display again on every draw.
    view->applyElementStyle();
    return view;
}

std::string CalloutView::className() const {
    return "CalloutView";
}

// The texts run down from the top; the graph, when there is one, sits under
// them and the button row stands just above the pointer.
void CalloutView::buildElements() {
    // With a height of 100 the body is 85 and the button row starts at 85 - 24 - 6 = 55, which
    // leaves 6 points under the buttons. Heights of 165 and 150 put the row at 120 and 105.
    const double width = bounds().width();
    const double body = bounds().height() - kPointerHeight;
    const double buttonsTop = body - kCalloutViewButtonRowHeight - 6;

    // The rows touch without overlapping: 6 to 20, 20 to 30, 30 to 43, 43 to 56 and 56 to 69. The
    // first two end at x = 160 because the detail mark stands at 164 to 172; the others may run to
    // 172.
    calloutLabel1_ = calloutViewLabel({8, 6, width - 28, 14});
    calloutLabel1a_ = calloutViewLabel({8, 20, width - 28, 10});
    calloutLabel2_ = calloutViewLabel({8, 30, width - 16, 13});
    calloutLabel3_ = calloutViewLabel({8, 43, width - 16, 13});
    calloutLabel4_ = calloutViewLabel({8, 56, width - 16, 13});
    calloutImageView1_ = fnd::make<ui::ImageView>(gfx::Rect(14, 44, 152, 62));
    // Shown alone (the buttons are hidden with it): it takes the whole body,
    // so that a report's title, the empty line and its time all fit.
    calloutOnsiteReportLabel_ = calloutViewLabel({8, 6, width - 16, body - 12}, 0);
    // It ends 2 points above the button row, for example 6 + 47 = 53 with the row at 55. The lower
    // bound of 14 keeps room for one line if the view were made much lower.
    callout7DayForecastLabel_ = calloutViewLabel({8, 6, width - 28, std::max(14.0, buttonsTop - 8)}, 0);
    callout7DayForecastLabel_->setTextAlignment(gfx::TextAlignment::Center);
    detailIndicator_ = fnd::make<ui::ImageView>(gfx::Rect(width - 16, 8, 8, 12));
    detailIndicator_->setImage(calloutViewDetailMark());
    progressIndicator_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    progressIndicator_->setCenter({width / 2, 75});
    progressIndicator_->setHidesWhenStopped(true);

    buttonContainer_ = fnd::make<ui::View>(gfx::Rect(4, buttonsTop, width - 8, kCalloutViewButtonRowHeight));
    buttonContainer_->setBackgroundColor(gfx::Color::clearColor());
    // Three gaps of 4 points lie between four buttons: (172 - 12) / 4 = 40 points each, starting
    // at 0, 44, 88 and 132.
    const double buttonWidth = (buttonContainer_->bounds().width() - 3 * 4) / 4;
    // Pointers to the members let the loop fill button1_ to button4_; the order must match that of
    // the actions below.
    std::shared_ptr<ui::Button>* buttons[] = {&button1_, &button2_, &button3_, &button4_};
    // The name button1 stands for both the getter and the tap handler. The array's element type
    // selects the handler, so it cannot be replaced by auto.
    void (CalloutView::*actions[])(ui::Control&) = {&CalloutView::button1, &CalloutView::button2,
                                                    &CalloutView::button3, &CalloutView::button4};
    const auto self = std::static_pointer_cast<CalloutView>(shared_from_this());
    for (std::size_t i = 0; i < 4; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(
            {static_cast<double>(i) * (buttonWidth + 4), 0, buttonWidth, kCalloutViewButtonRowHeight});
        button->setBackgroundColor(kCalloutViewButtonColour);
        button->setTitleColor(gfx::Color::whiteColor());
        button->setContentEdgeInsets({0, 2, 0, 2});
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setMinimumScaleFactor(kCalloutViewMinimumButtonTitleScale);
        button->addTarget(self, actions[i], ui::ControlEvent::TouchUpInside);
        // Added before the move that follows, which leaves `button` empty.
        buttonContainer_->addSubview(button);
        *buttons[i] = std::move(button);
    }

    // The list type is spelled out because the elements have different pointer types, which a bare
    // braced list could not deduce. The four buttons are missing on purpose: they are children of
    // buttonContainer_ and move and hide with it.
    for (const std::shared_ptr<ui::View>& element : std::initializer_list<std::shared_ptr<ui::View>>{
             calloutImageView1_, calloutLabel1_, calloutLabel1a_, calloutLabel2_, calloutLabel3_,
             calloutLabel4_, calloutOnsiteReportLabel_, callout7DayForecastLabel_, detailIndicator_,
             progressIndicator_, buttonContainer_}) {
        addSubview(element);
    }
}

void CalloutView::drawRect(gfx::DrawingContext& context, [[maybe_unused]] const gfx::Rect& rect) {
    [[maybe_unused]] const int kind = type_;

    const double w = frame().width();
    const double h = frame().height();
    context.setFillColor(gfx::Color::withRGB(0, 0, 0, 0.75));
    gfx::Path pointer;
    // For a view of 180 by 100 the triangle runs from (80, 85) to the tip at (90, 100) and back up
    // to (100, 85). Its base lies on the bubble's lower edge: both fills are translucent, and an
    // overlap would show as a darker band.
    pointer.moveTo({w / 2 - 10, h - kPointerHeight});
    pointer.lineTo({w / 2, h});
    pointer.lineTo({w / 2 + 10, h - kPointerHeight});
    pointer.closePath();
    context.fill(pointer);
    context.setLineWidth(2);
    context.fillRoundedRect({0, 0, w, h - kPointerHeight}, 4);
}

void CalloutView::applyElementStyle() {
    const gfx::Font bold = gfx::Font::named("ProximaNova-Bold", 10);
    const gfx::Font extraBold = gfx::Font::named("ProximaNova-Extrabld", 11);
    for (const auto& label : {calloutLabel1_, calloutOnsiteReportLabel_, callout7DayForecastLabel_}) {
        // The setters accept null, so an element that has been taken away is skipped.
        if (label) {
            label->setFont(extraBold);
        }
    }
    if (calloutLabel1a_) {
        calloutLabel1a_->setFont(gfx::Font::named("ProximaNova-Light", 8));
    }
    for (const auto& label : {calloutLabel2_, calloutLabel3_, calloutLabel4_}) {
        if (label) {
            label->setFont(bold);
        }
    }
    for (const auto& button : {button1_, button2_, button3_, button4_}) {
        if (button) {
            button->titleLabel()->setFont(bold);
            button->layer().setCornerRadius(5);
            button->setClipsToBounds(true);
        }
    }
}

void CalloutView::postButtonAction(int number) {
    fnd::Log::info("button action " + std::to_string(number));
    // The string is the whole message: neither the view nor its spot is passed along, so an
    // observer must know by itself which callout is open.
    fnd::NotificationCenter::defaultCenter().post(kAnnotationButtonAction, "button" + std::to_string(number));
}

void CalloutView::button1([[maybe_unused]] ui::Control& sender) {
    postButtonAction(1);
}

void CalloutView::button2([[maybe_unused]] ui::Control& sender) {
    postButtonAction(2);
}

void CalloutView::button3([[maybe_unused]] ui::Control& sender) {
    postButtonAction(3);
}

void CalloutView::button4([[maybe_unused]] ui::Control& sender) {
    postButtonAction(4);
}
