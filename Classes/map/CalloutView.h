#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ActivityIndicatorView;
class Control;
class Button;
class ImageView;
class Label;
} // namespace ui

// The content of the map screen's callouts: texts, the spot's small wind
// graph, a detail mark, a spinner and four action buttons on a translucent
// black bubble whose pointer points down at the marker. Each button posts
// "AnnotationButtonAction" with "button1" to "button4". The map screen
// fills the elements; which of them show depends on the callout.
//
// Main thread only.
class CalloutView : public ui::View {
public:
    explicit CalloutView(fnd::Passkey key, const gfx::Rect& frame = {});
    ~CalloutView() override;

    static std::shared_ptr<CalloutView> initWithFrame(const gfx::Rect& frame);
    // The content views "calloutView", "calloutView1" and "calloutView2",
    // laid out with all their elements; null for another name.
    static std::shared_ptr<CalloutView> loadFromInterfaceFile(const std::string& name);

    std::string className() const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    // The bubble, three quarters black, hides the markers under it.
    bool drawsHidingSurface() const override { return true; }

    void button1(ui::Control& sender);
    void button2(ui::Control& sender);
    void button3(ui::Control& sender);
    void button4(ui::Control& sender);

#define VELMORA_CALLOUT_ELEMENT(Type, name, Setter)                                                          \
    const std::shared_ptr<Type>& name() const {                                                              \
        return name##_;                                                                                      \
    }                                                                                                        \
    void Setter(std::shared_ptr<Type> value) {                                                               \
        name##_ = std::move(value);                                                                          \
    }
    VELMORA_CALLOUT_ELEMENT(ui::Label, calloutLabel1, setCalloutLabel1)
    VELMORA_CALLOUT_ELEMENT(ui::Label, calloutLabel1a, setCalloutLabel1a)
    VELMORA_CALLOUT_ELEMENT(ui::Label, calloutLabel2, setCalloutLabel2)
    VELMORA_CALLOUT_ELEMENT(ui::Label, calloutLabel3, setCalloutLabel3)
    VELMORA_CALLOUT_ELEMENT(ui::Label, calloutLabel4, setCalloutLabel4)
    VELMORA_CALLOUT_ELEMENT(ui::ImageView, calloutImageView1, setCalloutImageView1)
    VELMORA_CALLOUT_ELEMENT(ui::Label, calloutOnsiteReportLabel, setCalloutOnsiteReportLabel)
    VELMORA_CALLOUT_ELEMENT(ui::Label, callout7DayForecastLabel, setCallout7DayForecastLabel)
    VELMORA_CALLOUT_ELEMENT(ui::ImageView, detailIndicator, setDetailIndicator)
    VELMORA_CALLOUT_ELEMENT(ui::ActivityIndicatorView, progressIndicator, setProgressIndicator)
    VELMORA_CALLOUT_ELEMENT(ui::View, buttonContainer, setButtonContainer)
    VELMORA_CALLOUT_ELEMENT(ui::Button, button1, setButton1)
    VELMORA_CALLOUT_ELEMENT(ui::Button, button2, setButton2)
    VELMORA_CALLOUT_ELEMENT(ui::Button, button3, setButton3)
    VELMORA_CALLOUT_ELEMENT(ui::Button, button4, setButton4)
#undef VELMORA_CALLOUT_ELEMENT

    int type() const {
        return type_;
    }
    void setType(int type) {
        type_ = type;
    }

    static constexpr const char* kAnnotationButtonAction = "AnnotationButtonAction";
    static constexpr double kPointerHeight = 15;

private:
    void buildElements();
    // The fonts of the elements, the buttons' rounded corners.
    void applyElementStyle();
    void postButtonAction(int number);

    std::shared_ptr<ui::Label> calloutLabel1_;
    std::shared_ptr<ui::Label> calloutLabel1a_;
    std::shared_ptr<ui::Label> calloutLabel2_;
    std::shared_ptr<ui::Label> calloutLabel3_;
    std::shared_ptr<ui::Label> calloutLabel4_;
    std::shared_ptr<ui::ImageView> calloutImageView1_;
    std::shared_ptr<ui::Label> calloutOnsiteReportLabel_;
    std::shared_ptr<ui::Label> callout7DayForecastLabel_;
    std::shared_ptr<ui::ImageView> detailIndicator_;
    std::shared_ptr<ui::ActivityIndicatorView> progressIndicator_;
    std::shared_ptr<ui::View> buttonContainer_;
    std::shared_ptr<ui::Button> button1_;
    std::shared_ptr<ui::Button> button2_;
    std::shared_ptr<ui::Button> button3_;
    std::shared_ptr<ui::Button> button4_;
    int type_ = 0;
};
