/*
 * Builds, styles and lays out one table row. Setters record state and then rebuild the affected
 * subviews or ask for layout, and layoutSubviews() later turns that state into frames, taking
 * space off both sides before it gives the rest to contentView_ and its labels. Controls made here
 * find their cell through the superview chain when tapped, and the cell passes the tap on to the
 * table directly above it. Sibling order carries meaning: backgrounds go behind contentView_,
 * while accessory and editing controls are inserted just below separator_, which therefore has to
 * stay a subview of the cell.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/CellAccessoryView.h"
#include "platform/ui/CellEditingControl.h"
#include "platform/ui/Describe.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace ui {

namespace {

// The editing control starts 8 points in and is 22 wide, so 38 leaves another 8 points before the
// content.
constexpr double kEditingIndent = 38;
constexpr double kDeleteButtonWidth = 70;
constexpr double kValue2TitleWidth = 67;

// A subtitle cell's label that may take several lines gets the height its
// text wraps to at the width it is given (one line at least); a one-line
// label keeps one line's height.
double subtitleLabelHeight(const Label& label, double width) {
    // Rounded up to a whole point, so that a fractional line height does not clip the text.
    const double oneLine = std::ceil(label.font().lineHeight());
    if (label.numberOfLines() == 1 || label.text().empty()) {
        return oneLine;
    }
    double wrapped = label.sizeThatFits({width, 0}).height;
    // A line limit of zero skips this cap and lets the text wrap freely. With a limit of 3 and a
    // line height of 14.3, the cap is 15 * 3 = 45.
    if (label.numberOfLines() > 1) {
        wrapped = std::min(wrapped, oneLine * label.numberOfLines());
    }
    return std::max(oneLine, wrapped);
}

// Climbs from a tapped control to the nearest enclosing cell, or gives null if the control is no
// longer inside one. Handlers use this instead of capturing the cell, because the cell owns the
// control and a captured shared pointer would close an ownership cycle.
std::shared_ptr<TableViewCell> cellOf(Control& control) {
    for (auto view = control.superview(); view; view = view->superview()) {
        if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view)) {
            return cell;
        }
    }
    return nullptr;
}

} // namespace

// The separator starts hidden and shows once applyTableSettings() brings a separator style other
// than None. It takes no touches, since it lies in front of the controls.
TableViewCell::TableViewCell(fnd::Passkey key, TableViewCellStyle style, std::string reuseIdentifier)
    : View(key, gfx::Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(fnd::make<View>(gfx::Rect(0, 0, 320, 44))), separator_(fnd::make<View>()) {
    setBackgroundColor(gfx::Color::whiteColor());
    contentView_->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    addSubview(contentView_);
    separator_->setHidden(true);
    separator_->setUserInteractionEnabled(false);
    addSubview(separator_);
}

TableViewCell::~TableViewCell() = default;

std::string TableViewCell::className() const {
    return "TableViewCell";
}

// Looks at the direct superview alone, so a cell wrapped in some other view has no table, and its
// accessory and editing taps then do nothing.
std::shared_ptr<TableView> TableViewCell::tableView() const {
    return std::dynamic_pointer_cast<TableView>(superview());
}

// Labels are made lazily, possibly while the cell is already lit, so a new one takes its highlight
// from the same condition as updateSelectionAppearance(). Without that it would keep its normal
// colour until the next selection change.
std::shared_ptr<Label> TableViewCell::makeLabel() {
    auto label = fnd::make<Label>();
    label->setHighlightedTextColor(gfx::Color::whiteColor());
    label->setHighlighted(selectionStyle_ != TableViewCellSelectionStyle::None &&
                          (selected_ || highlighted_));
    contentView_->addSubview(label);
    setNeedsLayout();
    return label;
}

// The style's font and colours are applied once, on creation, so later changes by the caller last.
// Calling this is not a pure read: it adds a label to the content view, which is why code in this
// class that just inspects the label uses textLabel_ directly.
std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = makeLabel();
        switch (style_) {
        case TableViewCellStyle::Default:
        case TableViewCellStyle::Subtitle:
            textLabel_->setFont(gfx::Font::systemFont(18));
            break;
        case TableViewCellStyle::Value1:
            textLabel_->setFont(gfx::Font::systemFont(17));
            break;
        case TableViewCellStyle::Value2:
            textLabel_->setFont(gfx::Font::boldSystemFont(12));
            textLabel_->setTextColor(gfx::Color::withRGB255(82, 102, 145));
            textLabel_->setTextAlignment(gfx::TextAlignment::Right);
            break;
        }
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::Default) {
        return nullptr;
    }
    if (!detailLabel_) {
        detailLabel_ = makeLabel();
        switch (style_) {
        case TableViewCellStyle::Subtitle:
            detailLabel_->setFont(gfx::Font::systemFont(12));
            break;
        case TableViewCellStyle::Value1:
            detailLabel_->setFont(gfx::Font::systemFont(17));
            detailLabel_->setTextColor(gfx::Color::withWhite(0.56));
            detailLabel_->setTextAlignment(gfx::TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            detailLabel_->setFont(gfx::Font::systemFont(15));
            break;
        // Unreached because of the early return above; it keeps the switch complete over the
        // styles.
        case TableViewCellStyle::Default:
            break;
        }
    }
    return detailLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = fnd::make<ImageView>();
        // Centering keeps the image at its own scale when placeLabels() has to give the view less
        // height than the image.
        imageView_->setContentMode(ContentMode::Center);
        // Index 0 puts the image behind the labels, whichever of them was made first.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

// ---- accessory --------------------------------------------------------------------------

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    if (type == accessoryType_) {
        return;
    }
    accessoryType_ = type;
    rebuildAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    accessoryView_ = std::move(view);
    rebuildAccessory();
}

// Replaces the shown accessory from scratch. A custom view wins over the type, but the type is
// remembered, so setting the custom view back to null brings the type's own accessory back.
void TableViewCell::rebuildAccessory() {
    removeSubviewIfPresent(shownAccessory_);
    shownAccessory_.reset();
    if (accessoryView_) {
        shownAccessory_ = accessoryView_;
    } else if (accessoryType_ == TableViewCellAccessoryType::DetailDisclosureButton) {
        auto button = fnd::make<Button>(ButtonType::DetailDisclosure);
        button->setAccessibilityLabel("More Info");
        button->addTarget(
            [](Control& sender) {
                auto cell = cellOf(sender);
                auto table = cell ? cell->tableView() : nullptr;
                if (table) {
                    table->accessoryButtonTappedForCell(*cell);
                }
            },
            ControlEvent::TouchUpInside);
        shownAccessory_ = button;
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        shownAccessory_ = fnd::make<CellAccessoryView>(accessoryType_);
    }
    // The flag describes the view just replaced. Clearing it makes the next layout hide the new
    // accessory if the cell is being edited.
    accessoryHiddenForEditing_ = false;
    if (shownAccessory_) {
        insertSubviewBelow(shownAccessory_, separator_);
    }
    // A freshly made accessory does not know whether the cell is lit, so the highlight is applied
    // again.
    updateSelectionAppearance();
    setNeedsLayout();
}

// Takes effect at once on a lit cell: changing to None removes the selected background and the
// label highlight, though isSelected() still reports true.
void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionAppearance();
}

// ---- backgrounds and selection ------------------------------------------------------------

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    removeSubviewIfPresent(backgroundView_);
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Goes to the very back, so the selected background, inserted directly below the content
        // view, covers it.
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

// Makes the default fill on demand without showing it; updateSelectionAppearance() puts it into
// the cell when the cell is lit.
std::shared_ptr<View> TableViewCell::selectedBackgroundView() {
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = fnd::make<View>();
        selectedBackgroundView_->setBackgroundColor(selectionStyle_ == TableViewCellSelectionStyle::Gray
                                                        ? gfx::Color::withWhite(0.85)
                                                        : gfx::Color::withRGB255(4, 124, 236));
    }
    return selectedBackgroundView_;
}

// Passing null on a lit cell brings the default fill back straight away, because the update asks
// selectedBackgroundView() for a background.
void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    removeSubviewIfPresent(selectedBackgroundView_);
    selectedBackgroundView_ = std::move(view);
    updateSelectionAppearance();
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    updateSelectionAppearance();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    updateSelectionAppearance();
}

// Brings the subviews in line with the two flags and the selection style. Either flag is enough,
// so a selected cell stays lit when its highlight ends.
void TableViewCell::updateSelectionAppearance() {
    const bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (lit) {
        auto background = selectedBackgroundView();
        if (background->superview().get() != this) {
            insertSubviewBelow(background, contentView_);
        }
        // Sized here because this method requests no layout; layoutSubviews() keeps the size right
        // afterwards.
        background->setFrame(bounds());
    } else {
        removeSubviewIfPresent(selectedBackgroundView_);
    }
    // Goes through the fields rather than the accessors, so labels that were never asked for are
    // not created.
    for (const auto& label : {textLabel_, detailLabel_}) {
        if (label) {
            label->setHighlighted(lit);
        }
    }
    if (imageView_) {
        imageView_->setHighlighted(lit);
    }
    // The cast leaves out the detail disclosure button and custom views of other types, which keep
    // their own look.
    if (auto drawn = std::dynamic_pointer_cast<CellAccessoryView>(shownAccessory_)) {
        drawn->setHighlighted(lit);
    }
    setNeedsDisplay();
}

// ---- editing -------------------------------------------------------------------------------

void TableViewCell::setEditing(bool editing, bool) {
    editing_ = editing;
    // Leaving editing mode also withdraws a pending confirmation, which rebuildEditingControls()
    // does not remove.
    if (!editing) {
        hideDeleteConfirmation();
    }
    rebuildEditingControls();
}

void TableViewCell::setShowsReorderControl(bool shows) {
    showsReorderControl_ = shows;
    rebuildEditingControls();
}

void TableViewCell::setShouldIndentWhileEditing(bool indent) {
    shouldIndentWhileEditing_ = indent;
    setNeedsLayout();
}

void TableViewCell::applyTableSettings(TableViewCellSeparatorStyle separatorStyle,
                                       const gfx::Color& separatorColor,
                                       const gfx::EdgeInsets& separatorInset,
                                       TableViewCellEditingStyle editingStyle) {
    separator_->setHidden(separatorStyle == TableViewCellSeparatorStyle::None);
    separator_->setBackgroundColor(separatorColor);
    separatorInset_ = separatorInset;
    // Settings arrive each time the table lays the cell out. Rebuilding just on a change keeps the
    // existing control, and a touch in progress on it, across repeated calls.
    if (editingStyle != editingStyle_) {
        editingStyle_ = editingStyle;
        rebuildEditingControls();
    }
    setNeedsLayout();
}

// Discards both controls and makes those the current state calls for. Outside editing mode neither
// exists, so showsReorderControl_ and editingStyle_ can be set beforehand and take effect when
// editing starts.
void TableViewCell::rebuildEditingControls() {
    for (auto* control : {&editingControl_, &reorderControl_}) {
        if (*control) {
            (*control)->removeFromSuperview();
            control->reset();
        }
    }
    if (editing_ && editingStyle_ != TableViewCellEditingStyle::None) {
        const bool deleting = editingStyle_ == TableViewCellEditingStyle::Delete;
        editingControl_ = fnd::make<CellEditingControl>(deleting ? CellEditingControl::Kind::Delete
                                                                 : CellEditingControl::Kind::Insert);
        editingControl_->setAccessibilityLabel(deleting ? "Delete" : "Insert");
        // Deleting takes two taps: this one reveals the confirmation button, and that button
        // commits. Inserting commits at once.
        editingControl_->addTarget(
            [deleting](Control& sender) {
                if (auto cell = cellOf(sender)) {
                    if (deleting) {
                        cell->showDeleteConfirmation();
                    } else {
                        cell->commitEditing(TableViewCellEditingStyle::Insert);
                    }
                }
            },
            ControlEvent::TouchUpInside);
        insertSubviewBelow(editingControl_, separator_);
    }
    if (editing_ && showsReorderControl_) {
        reorderControl_ = fnd::make<CellEditingControl>(CellEditingControl::Kind::Reorder);
        reorderControl_->setAccessibilityLabel("Reorder");
        insertSubviewBelow(reorderControl_, separator_);
    }
    setNeedsLayout();
}

void TableViewCell::showDeleteConfirmation() {
    // Further taps on the delete control keep the button already showing.
    if (deleteConfirmation_) {
        return;
    }
    deleteConfirmation_ = fnd::make<Button>(ButtonType::Custom);
    deleteConfirmation_->setTitle("Delete");
    deleteConfirmation_->setBackgroundColor(gfx::Color::withRGB255(255, 59, 48));
    deleteConfirmation_->addTarget(
        [](Control& sender) {
            if (auto cell = cellOf(sender)) {
                cell->commitEditing(TableViewCellEditingStyle::Delete);
            }
        },
        ControlEvent::TouchUpInside);
    insertSubviewBelow(deleteConfirmation_, separator_);
    setNeedsLayout();
}

void TableViewCell::hideDeleteConfirmation() {
    if (!deleteConfirmation_) {
        return;
    }
    deleteConfirmation_->removeFromSuperview();
    deleteConfirmation_.reset();
    setNeedsLayout();
}

// Closes the confirmation before telling the table, so the table sees the cell in its settled
// state. Outside a table the confirmation still closes and nothing is committed.
void TableViewCell::commitEditing(TableViewCellEditingStyle style) {
    // The table may drop its last reference to this cell while handling the commit; this one keeps
    // the cell alive until the method returns.
    const auto keep = weak_from_this().lock();
    hideDeleteConfirmation();
    if (auto table = tableView()) {
        table->commitEditingForCell(*this, style);
    }
}

// Clears selection, highlight and confirmation. Text, image, accessory and editing state are left
// as they were, so whoever configures a reused cell must set them again. An override has to call
// this version, or the cell comes back still lit.
void TableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
    hideDeleteConfirmation();
    updateSelectionAppearance();
}

// ---- layout ----------------------------------------------------------------------------------

void TableViewCell::boundsSizeDidChange(gfx::Size) {
    setNeedsLayout();
}

// Narrows left and right as each control claims its space. In a 320-point cell with an indented
// editing control and a reorder control, left becomes 38 and right becomes 320 - 42 = 278, leaving
// 240 points for the content.
void TableViewCell::layoutSubviews() {
    const gfx::Rect b = bounds();
    if (backgroundView_) {
        backgroundView_->setFrame(b);
    }
    // The selected background can exist without being in the cell, as when it was requested while
    // the cell was unlit.
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) {
        selectedBackgroundView_->setFrame(b);
    }
    double left = b.minX();
    double right = b.maxX();
    if (editingControl_) {
        editingControl_->setFrame({b.minX() + 8, b.midY() - 11, 22, 22});
        // Without the indent the content keeps its place and the control lies over its left edge.
        if (shouldIndentWhileEditing_) {
            left += kEditingIndent;
        }
    }
    // The confirmation takes the right edge in place of the reorder control, so just its 70 points
    // come off the content.
    if (deleteConfirmation_) {
        deleteConfirmation_->setFrame({right - kDeleteButtonWidth, b.minY(), kDeleteButtonWidth, b.height()});
        right -= kDeleteButtonWidth;
    } else if (reorderControl_) {
        reorderControl_->setFrame({right - kMargin - 22, b.midY() - 11, 22, 22});
        right -= kMargin + 22 + 5;
    }
    if (shownAccessory_) {
        // The accessory makes way for the editing controls; a custom view
        // the application hid itself stays hidden afterwards.
        if (editing_ != accessoryHiddenForEditing_) {
            shownAccessory_->setHidden(editing_);
            accessoryHiddenForEditing_ = editing_;
        }
        if (!editing_) {
            // The accessory keeps its own size, so a custom view must be sized before layout. One
            // 10 points wide in a 320-point cell lands at 320 - 15 - 10 = 295, and the content
            // ends at 290.
            const gfx::Size size = shownAccessory_->frame().size;
            const double x = right - kMargin - size.width;
            shownAccessory_->setFrame({x, b.midY() - size.height / 2, size.width, size.height});
            right = x - 5;
        }
    }
    contentView_->setFrame({left, b.minY(), std::max(0.0, right - left), b.height()});
    const double hairline = 0.5;
    separator_->setFrame({separatorInset_.left, b.maxY() - hairline,
                          std::max(0.0, b.width() - separatorInset_.left - separatorInset_.right), hairline});
    // Subviews added to the cell since the last layout may lie above the separator, so it is
    // raised again.
    bringSubviewToFront(separator_);
    // Must follow the content view's new frame, since the labels are placed within its resulting
    // bounds.
    placeLabels(contentView_->bounds());
}

// Works in the content view's coordinates, so the space taken by accessories and editing controls
// is already gone.
void TableViewCell::placeLabels(const gfx::Rect& area) {
    double textX = area.minX() + kMargin;
    if (imageView_ && imageView_->image()) {
        // Width is taken in full and height is limited to the row. A 30 by 60 image in a 44-point
        // row gets a 30 by 44 frame at x 15, and the text starts at 60.
        const gfx::Size size = imageView_->image()->size();
        const double height = std::min(size.height, area.height());
        imageView_->setFrame({area.minX() + kMargin, area.midY() - height / 2, size.width, height});
        textX = imageView_->frame().maxX() + kMargin;
    } else if (imageView_) {
        imageView_->setFrame({area.minX(), area.minY(), 0, 0});
    }
    const double textRight = area.maxX() - kMargin;
    const double width = std::max(0.0, textRight - textX);
    // A detail label that exists but has no text takes no room, so the main label is placed as if
    // it were alone.
    const bool hasDetail = detailLabel_ && !detailLabel_->text().empty();
    switch (style_) {
    case TableViewCellStyle::Default:
        if (textLabel_) {
            textLabel_->setFrame({textX, area.minY(), width, area.height()});
        }
        break;
    case TableViewCellStyle::Subtitle: {
        const double textHeight = textLabel_ ? subtitleLabelHeight(*textLabel_, width) : 0;
        double detailHeight = hasDetail ? subtitleLabelHeight(*detailLabel_, width) : 0;
        // Wrapped lines the row has no room for are left out rather than
        // pushed past its edges.
        if (hasDetail && textHeight + detailHeight > area.height()) {
            detailHeight = std::max(std::ceil(detailLabel_->font().lineHeight()), area.height() - textHeight);
        }
        // Centres the two labels as one block. Heights of 22 and 15 in a 44-point row give a top
        // of 22 - 18.5 = 3.5, with the detail starting at 25.5.
        const double top = area.midY() - (textHeight + detailHeight) / 2;
        if (textLabel_) {
            textLabel_->setFrame({textX, top, width, textHeight});
        }
        if (detailLabel_) {
            detailLabel_->setFrame({textX, top + textHeight, width, detailHeight});
        }
        break;
    }
    case TableViewCellStyle::Value1: {
        // The detail gets its natural width up to 60% of the room, so the title keeps a share. In
        // a 320-point area without an image the room is 290, so a detail wanting 200 gets 174 and
        // the title is left with 305 - 174 - 5 - 15 = 111.
        const double detailWidth =
            hasDetail ? std::min(detailLabel_->sizeThatFits({}).width, width * 0.6) : 0;
        if (detailLabel_) {
            detailLabel_->setFrame({textRight - detailWidth, area.minY(), detailWidth, area.height()});
        }
        if (textLabel_) {
            textLabel_->setFrame({textX, area.minY(),
                                  std::max(0.0, textRight - detailWidth - (hasDetail ? 5 : 0) - textX),
                                  area.height()});
        }
        break;
    }
    // Both columns start at fixed positions so that they line up from row to row: the title spans
    // 15 to 82, and the detail runs from 88 to the right margin.
    case TableViewCellStyle::Value2: {
        const double titleX = area.minX() + kMargin;
        if (textLabel_) {
            textLabel_->setFrame({titleX, area.minY(), kValue2TitleWidth, area.height()});
        }
        const double detailX = titleX + kValue2TitleWidth + 6;
        if (detailLabel_) {
            detailLabel_->setFrame({detailX, area.minY(), std::max(0.0, textRight - detailX), area.height()});
        }
        break;
    }
    }
}

// Appends the active states in a fixed order, such as " selected editing checkmark". The accessory
// word follows the stored type, even while a custom view is shown in its place.
std::string TableViewCell::description() const {
    std::string text = View::description();
    if (selected_) {
        text += " selected";
    }
    if (highlighted_) {
        text += " highlighted";
    }
    if (editing_) {
        text += " editing";
    }
    switch (accessoryType_) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        text += " disclosure";
        break;
    case TableViewCellAccessoryType::DetailDisclosureButton:
        text += " detail-disclosure";
        break;
    case TableViewCellAccessoryType::Checkmark:
        text += " checkmark";
        break;
    case TableViewCellAccessoryType::None:
        break;
    }
    return text;
}

// Reads the field so that asking for the text does not create a label. The detail text is not
// included.
std::string TableViewCell::displayedText() const {
    return textLabel_ ? textLabel_->text() : std::string();
}

} // namespace ui
