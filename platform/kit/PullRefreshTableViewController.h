#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewController.h"

namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace ui

namespace kit {

// A table screen that refreshes when the user pulls its content down past a
// header hidden above the first row. The header holds a label, an arrow and
// a spinner: while pulling, the label shows the pull text; past the header's
// height the arrow turns and the label shows the release text; letting go
// there starts loading (the header stays in view, the spinner turns, the
// label shows the loading text) and calls refresh(). The subclass ends the
// loading with stopLoading() once its data are in; the header then slides
// back and tells when the data were last updated.
//
// Main thread only.
class PullRefreshTableViewController : public ui::TableViewController {
public:
    explicit PullRefreshTableViewController(fnd::Passkey,
                                            ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~PullRefreshTableViewController() override;

    std::string className() const override;

    // Adds the header to the table.
    void viewDidLoad() override;

    const std::string& textPull() const { return textPull_; }
    void setTextPull(std::string text);
    const std::string& textRelease() const { return textRelease_; }
    void setTextRelease(std::string text) { textRelease_ = std::move(text); }
    const std::string& textLoading() const { return textLoading_; }
    void setTextLoading(std::string text) { textLoading_ = std::move(text); }

    // Made with the view; null before it loads.
    const std::shared_ptr<ui::View>& refreshHeaderView() const { return refreshHeaderView_; }
    const std::shared_ptr<ui::Label>& refreshLabel() const { return refreshLabel_; }
    const std::shared_ptr<ui::ImageView>& refreshArrow() const { return refreshArrow_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& refreshSpinner() const { return refreshSpinner_; }
    // "Last updated: ..." under the label once a loading has ended.
    const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    // When the last loading ended (seconds since 1970).
    const std::optional<double>& lastUpdated() const { return lastUpdated_; }

    bool isLoading() const { return loading_; }
    // Shows the loading state and calls refresh(); nothing while loading.
    void startLoading();
    // Puts the header back (animated); nothing unless loading.
    void stopLoading();
    // The subclass loads its data here and calls stopLoading() when done.
    virtual void refresh();

    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    static constexpr double kRefreshHeaderHeight = 52;
    static constexpr double kFlipAnimationDuration = 0.18;
    static constexpr double kSlideAnimationDuration = 0.3;

private:
    void setTopInset(double top);
    void showPullState(bool pastThreshold);
    void finishStopLoading();

    std::string textPull_ = "Pull down to refresh...";
    std::string textRelease_ = "Release to refresh...";
    std::string textLoading_ = "Loading...";
    std::shared_ptr<ui::View> refreshHeaderView_;
    std::shared_ptr<ui::Label> refreshLabel_;
    std::shared_ptr<ui::ImageView> refreshArrow_;
    std::shared_ptr<ui::ActivityIndicatorView> refreshSpinner_;
    std::shared_ptr<ui::Label> lastUpdatedLabel_;
    std::optional<double> lastUpdated_;
    bool loading_ = false;
    bool pastThreshold_ = false;
};

} // namespace kit
