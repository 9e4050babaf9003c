#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewController.h"

namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
} // namespace ui

// The base of the pushed value editors: Cancel on the left of the navigation
// bar (leaving without telling anyone), Save on the right (each editor's
// save() hands the value to its delegate and leaves), and a spinner that can
// stand in for Save while something is busy. An editor that saves as soon
// as a choice is tapped shows no Save button.
class AbstractGenericViewController : public ui::TableViewController {
public:
    // With a style: the editor has no spinner; without: a plain table and
    // the spinner too.
    explicit AbstractGenericViewController(fnd::Passkey,
                                           std::optional<ui::TableViewStyle> style = std::nullopt);
    ~AbstractGenericViewController() override;

    static std::shared_ptr<AbstractGenericViewController> init();
    static std::shared_ptr<AbstractGenericViewController> initWithStyle(ui::TableViewStyle style);

    std::string className() const override;

    void viewWillAppear(bool animated) override;

    // The spinner takes Save's place and turns; without a spinner the right
    // side stays empty until stopUpdating().
    void startUpdating();
    void stopUpdating();
    // Pops the editor, animated; the delegate hears nothing.
    virtual void cancel();
    // Tells the delegate and pops the editor; here only the pop.
    virtual void save();

    bool saveOnTap() const { return saveOnTap_; }
    void setSaveOnTap(bool saveOnTap) { saveOnTap_ = saveOnTap; }

    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView() const {
        return activityIndicatorView_;
    }
    const std::shared_ptr<ui::BarButtonItem>& saveButton() const { return saveButton_; }
    const std::shared_ptr<ui::BarButtonItem>& activityIndicator() const { return activityIndicator_; }

protected:
    // Points the bar buttons at this editor; needs the editor to be shared,
    // so the factories and viewWillAppear() call it.
    void connectBarButtons();
    // Pops this editor off its navigation stack, animated.
    void leave();

private:
    void saveFromBar(ui::BarButtonItem& item);
    void cancelFromBar(ui::BarButtonItem& item);

    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<ui::BarButtonItem> saveButton_;
    std::shared_ptr<ui::BarButtonItem> activityIndicator_;
    bool saveOnTap_ = false;
};
