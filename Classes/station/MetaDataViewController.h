#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class TextView;
}

// A station's information text (where its data come from, notes on the
// station) in a read-only text view, white bold on dark. The opener sets
// the title and the text before the view loads and presents the screen in a
// navigation controller of its own; "Done" closes it.
class MetaDataViewController : public ui::ViewController {
public:
    static constexpr const char* kInterfaceFileName = "MetaDataViewController";

    explicit MetaDataViewController(fnd::Passkey key);
    static std::shared_ptr<MetaDataViewController> init();
    static std::shared_ptr<MetaDataViewController> initWithNibName(std::string nibName);
    std::string className() const override;

    const std::string& metaDataValue() const { return metaDataValue_; }
    void setMetaDataValue(std::string value) { metaDataValue_ = std::move(value); }
    // Made with the view.
    std::shared_ptr<ui::TextView> metaDataView() const { return metaDataView_.lock(); }
    void setMetaDataView(std::weak_ptr<ui::TextView> view) { metaDataView_ = std::move(view); }
    // 10 points between lines when set.
    bool adjustLineHeight() const { return adjustLineHeight_; }
    void setAdjustLineHeight(bool adjust) { adjustLineHeight_ = adjust; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    void done();
    // The text view takes the screen, less the banner's column on a tablet
    // in landscape.
    void shrinkTableViewForAd();

    static constexpr double kAdjustedLineSpacing = 10;

private:
    void showBanner();
    std::string metaDataValue_;
    std::weak_ptr<ui::TextView> metaDataView_;
    std::shared_ptr<ui::TextView> ownedTextView_;
    bool adjustLineHeight_ = false;
};
