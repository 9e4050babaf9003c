#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace ui {

class PickerViewDataSource;
class PickerViewDelegate;

// Spinning wheels side by side, one per component, each showing its rows
// around a selected one in the middle band.
//
// Code selects rows silently. A user drags a wheel up or down (it follows
// the finger and, on release, snaps to the row nearest the middle) or taps
// a row above or below the middle (the wheel turns it to the middle); when
// the wheel comes to rest on another row the delegate hears of it.
//
// The data source and delegate are not owned. Rows are asked for whenever
// they are needed, so a picker always shows what its data source says; a
// selection beyond a component's rows reads as its last row.
//
// Main thread only.
class PickerView : public View {
public:
    explicit PickerView(fnd::Passkey, const gfx::Rect& frame = {});
    ~PickerView() override;

    std::string className() const override;

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);

    long numberOfComponents() const;
    long numberOfRowsInComponent(long component) const;
    // Clamps each selection into its component's rows; call after the rows
    // changed.
    void reloadAllComponents();
    void reloadComponent(long component);

    // The row is pulled into the component's rows. Tells no one.
    void selectRow(long row, long component, bool animated);
    // -1 for a component without rows or out of range.
    long selectedRowInComponent(long component) const;

    // What a user's spin that ends on `row` does: the wheel turns there and,
    // when that is another row, the delegate hears of it. False for a
    // component or row out of range.
    bool selectRowByUser(long row, long component);

    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool shows);
    // The colour of plain titles and the selection band's lines; black while unset.
    const std::optional<gfx::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<gfx::Color> color);

    // The title a row shows (attributed, else plain, else none).
    std::optional<gfx::AttributedString> titleForRow(long row, long component) const;
    std::string titleTextForRow(long row, long component) const;
    double rowHeightForComponent(long component) const;
    // The component's wheel in the picker's coordinates; null out of range.
    gfx::Rect rectForComponent(long component) const;
    // The middle band where the selected rows sit.
    gfx::Rect selectionBandRect() const;
    // The rows that can be seen on a wheel at rest, top to bottom.
    std::vector<long> visibleRowsInComponent(long component) const;
    // Where the centre of `row` lies while the wheel is at rest, in the
    // picker's coordinates (it may lie outside the picker).
    gfx::Point pointForRow(long row, long component) const;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;
    // The selected rows' titles, left to right, separated by spaces.
    std::string displayedText() const override;

    static constexpr double kDefaultWidth = 320;
    static constexpr double kDefaultHeight = 216;
    static constexpr double kDefaultRowHeight = 32;
    static constexpr double kComponentGap = 5;
    // How far a finger may move before a touch turns the wheel.
    static constexpr double kDragThreshold = 4;

private:
    long componentAtPoint(gfx::Point point) const;
    std::vector<double> componentWidths() const;
    long clampedRow(long row, long component) const;
    void settleDrag(gfx::Point point);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<long> selectedRows_;
    bool showsSelectionIndicator_ = false;
    std::optional<gfx::Color> tintColor_;

    // The touch in progress.
    long trackedComponent_ = -1;
    gfx::Point touchStart_;
    bool dragging_ = false;
    // How far the tracked wheel has turned since the touch began, in points
    // (up is positive: later rows come to the middle).
    double dragOffset_ = 0;
};

} // namespace ui
