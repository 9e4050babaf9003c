#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewTypes.h"
#include "platform/ui/View.h"

namespace ui {

class Button;
class CellEditingControl;
class ImageView;
class Label;
class TableView;

// A row of a table. Its content goes in contentView(), which the cell
// narrows for the accessory and moves aside in editing mode; the text
// label, detail label and image view are made on first use and placed by
// the cell's style. Selection and highlighting show the selected background
// and highlight the labels, unless the selection style is None.
//
// A cell made for reuse carries a reuse identifier; the table keeps cells
// that scroll away for dequeueReusableCellWithIdentifier(), calling
// prepareForReuse() as they are handed out again.
class TableViewCell : public View {
public:
    explicit TableViewCell(fnd::Passkey, TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
    ~TableViewCell() override;

    std::string className() const override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The table showing the cell.
    std::shared_ptr<TableView> tableView() const;

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    std::shared_ptr<Label> textLabel();
    // Null for the default style, which has no detail.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Replaces the accessory type's view when set.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // A plain fill in the selection style's colour unless set.
    std::shared_ptr<View> selectedBackgroundView();
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool shows);
    bool shouldIndentWhileEditing() const { return shouldIndentWhileEditing_; }
    void setShouldIndentWhileEditing(bool indent);
    // After a tap on the delete control, until the deletion is committed or
    // editing ends.
    bool isShowingDeleteConfirmation() const { return static_cast<bool>(deleteConfirmation_); }
    const std::shared_ptr<CellEditingControl>& editingControl() const { return editingControl_; }
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteConfirmation_; }

    virtual void prepareForReuse();

    void layoutSubviews() override;
    std::string description() const override;
    std::string displayedText() const override;

    // The table's settings for the cell, given as it lays the cell out.
    void applyTableSettings(TableViewCellSeparatorStyle separatorStyle, const gfx::Color& separatorColor,
                            const gfx::EdgeInsets& separatorInset, TableViewCellEditingStyle editingStyle);

    static constexpr double kMargin = 15;

protected:
    void boundsSizeDidChange(gfx::Size oldSize) override;

private:
    void updateSelectionAppearance();
    void rebuildAccessory();
    void rebuildEditingControls();
    void showDeleteConfirmation();
    void hideDeleteConfirmation();
    void commitEditing(TableViewCellEditingStyle style);
    void placeLabels(const gfx::Rect& area);
    std::shared_ptr<Label> makeLabel();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    // What shows the accessory now: the custom view, or one made for the type.
    std::shared_ptr<View> shownAccessory_;
    bool accessoryHiddenForEditing_ = false;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> separator_;
    gfx::EdgeInsets separatorInset_{0, kMargin, 0, 0};
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    bool showsReorderControl_ = false;
    bool shouldIndentWhileEditing_ = true;
    std::shared_ptr<CellEditingControl> editingControl_;
    std::shared_ptr<CellEditingControl> reorderControl_;
    std::shared_ptr<Button> deleteConfirmation_;
};

} // namespace ui
