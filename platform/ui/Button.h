#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

class ImageView;
class Label;

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

// A push button with a title, an image and a background image per control
// state. A value set for a state is used in that state; a state without one
// falls back to the selected, highlighted and disabled values it includes,
// then to the normal value.
class Button : public Control {
public:
    explicit Button(fnd::Passkey, ButtonType type = ButtonType::Custom, const gfx::Rect& frame = {});
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    std::string className() const override;
    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, ControlState state = ControlState::Normal);
    std::optional<std::string> titleForState(ControlState state) const;
    std::string currentTitle() const;
    void setTitleColor(std::optional<gfx::Color> color, ControlState state = ControlState::Normal);
    gfx::Color titleColorForState(ControlState state) const;
    gfx::Color currentTitleColor() const;
    void setTitleShadowColor(std::optional<gfx::Color> color, ControlState state = ControlState::Normal);
    std::optional<gfx::Color> titleShadowColorForState(ControlState state) const;
    void setImage(std::shared_ptr<const gfx::Image> image, ControlState state = ControlState::Normal);
    std::shared_ptr<const gfx::Image> imageForState(ControlState state) const;
    std::shared_ptr<const gfx::Image> currentImage() const;
    void setBackgroundImage(std::shared_ptr<const gfx::Image> image,
                            ControlState state = ControlState::Normal);
    std::shared_ptr<const gfx::Image> backgroundImageForState(ControlState state) const;
    std::shared_ptr<const gfx::Image> currentBackgroundImage() const;

    // The title's label; its font and line settings are the button's to set
    // through it. Text and colour follow the state.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    gfx::EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const gfx::EdgeInsets& insets);
    gfx::EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const gfx::EdgeInsets& insets);
    // Shift the image by half the difference of opposite insets; the image
    // keeps its size.
    gfx::EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const gfx::EdgeInsets& insets);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows) { showsTouchWhenHighlighted_ = shows; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;
    std::string displayedText() const override;
    // A plain button with neither title, image nor background shows
    // nothing: a tap area under other content.
    gfx::Rect occupiedRect() const override;

protected:
    void stateDidChange() override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<unsigned, T>& values, ControlState state);
    void updateContent();
    // The title's size, wrapped to `width` when the title label takes
    // several lines; 0: unlimited.
    gfx::Size titleSize(double width = 0) const;
    gfx::Size imageSize() const;
    void drawSymbol(gfx::DrawingContext& context, const gfx::Rect& rect) const;

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, gfx::Color> titleColors_;
    std::map<unsigned, gfx::Color> titleShadowColors_;
    std::map<unsigned, std::shared_ptr<const gfx::Image>> images_;
    std::map<unsigned, std::shared_ptr<const gfx::Image>> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    gfx::EdgeInsets contentInsets_;
    gfx::EdgeInsets titleInsets_;
    gfx::EdgeInsets imageInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool showsTouchWhenHighlighted_ = false;
};

} // namespace ui
