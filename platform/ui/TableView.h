#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableGeometry.h"
#include "platform/ui/TableUpdateBatch.h"
#include "platform/ui/TableViewTypes.h"

namespace ui {

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// A change the table was asked to make, as tests read it back.
struct TableViewUpdate {
    enum class Kind {
        ReloadData,
        ReloadRows,
        ReloadSections,
        InsertRows,
        DeleteRows,
        InsertSections,
        DeleteSections,
        MoveRow,
        Select,
        Deselect,
        ScrollToRow,
        SetEditing,
    };
    Kind kind;
    std::vector<IndexPath> indexPaths;
    std::vector<long> sections;
    TableViewRowAnimation animation = TableViewRowAnimation::None;
    bool animated = false;
};

// Sections of rows from a data source, in a scroll view. The table asks for
// counts and heights when it (re)loads and for cells only as rows come into
// view: it keeps the cells of the visible rows and no others, putting cells
// that scroll away into a reuse queue by their reuse identifier (cells
// without one are let go). Rows that are their own cells (the same cell
// object for a row every time) work too.
//
// Grouped tables set sections apart; plain tables pin the header of the
// section at the top while its rows scroll under it.
class TableView : public ScrollView {
public:
    explicit TableView(fnd::Passkey, const gfx::Rect& frame = {},
                       TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    std::string className() const override;
    TableViewStyle style() const { return style_; }

    // Neither is owned.
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // ---- appearance -------------------------------------------------------------------
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // Used for headers and footers given as views without a height.
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const gfx::Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const gfx::Color& color);
    // How far each row's separator stays from the row's sides; only the
    // left and right insets count. 15 points on the left unless set.
    const gfx::EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const gfx::EdgeInsets& inset);
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

    // ---- data ----------------------------------------------------------------------------
    // Asks the data source and delegate again for everything; drops the
    // cells and the selection.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    // The data source has already changed its model; the table checks the
    // new counts against the change and reloads everything, with a console
    // report, when they disagree.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void insertSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    // Changes between these apply together (deletions by the old indexes,
    // insertions by the new); heights are asked again at the end.
    void beginUpdates();
    void endUpdates();
    // What the table was asked to do, oldest first, while ui::Recording is on.
    const std::vector<TableViewUpdate>& updates() const { return updates_; }
    void clearUpdates() { updates_.clear(); }

    long numberOfSections();
    long numberOfRowsInSection(long section);

    // ---- cells ----------------------------------------------------------------------------
    // A cell from the reuse queue, prepared for reuse; else one made by the
    // factory registered for the identifier; else null. Asked for a row's
    // cell, the queue gives back the cell that showed that row last when it
    // is free: a reload leaves each row in the cell that showed it.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    void registerCellFactory(const std::string& identifier,
                             std::function<std::shared_ptr<TableViewCell>()> factory);
    // The visible cell of the row, or null (layout runs first).
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point point);
    // The header view on screen for the section, if any.
    std::shared_ptr<View> headerViewForSection(long section);
    std::shared_ptr<View> footerViewForSection(long section);

    // ---- geometry (content coordinates) -----------------------------------------------------
    gfx::Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    gfx::Rect rectForSection(long section);
    gfx::Rect rectForHeaderInSection(long section);
    gfx::Rect rectForFooterInSection(long section);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // ---- selection ----------------------------------------------------------------------------
    // From code: no delegate callbacks.
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // What a tap on a row does: will-select (which may move or refuse the
    // selection), deselecting the old row, selecting, did-select.
    void selectRowByUser(const IndexPath& indexPath);

    // ---- editing ---------------------------------------------------------------------------------
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    // A row dragged to another place by the user; the delegate may retarget
    // it, then the data source moves it.
    void moveRowByUser(const IndexPath& from, const IndexPath& to);
    // From a cell's delete confirmation or insert control.
    void commitEditingForCell(TableViewCell& cell, TableViewCellEditingStyle style);
    void accessoryButtonTappedForCell(TableViewCell& cell);

    void layoutSubviews() override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    std::string description() const override;

    static constexpr double kDefaultRowHeight = 44;
    // A delegate height that leaves the choice to the table.
    static constexpr double kAutomaticDimension = -1;

private:
    // What a section shows besides its rows, as the data source and the
    // delegate gave it at the last load.
    struct SectionContent {
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        // Views the delegate gave while the heights were worked out, kept
        // for display until the next load.
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
    };

    void ensureLoaded();
    void reloadOnNextLayout();
    void rebuildGeometry();
    // The height of a section's header or footer that the delegate leaves automatic.
    double automaticHeight(bool hasView, double viewHeight, bool hasTitle, double groupedTitleHeight) const;
    // Where the table footer view starts.
    double sectionsBottom() const;
    double contentHeight() const;
    void configureShownCells();
    void dropCell(const IndexPath& path, bool enqueue);
    void dropCellsWhere(const std::function<bool(const IndexPath&)>& drops);
    void dropAllCells();
    void dropSupplementaryViews();
    void enqueue(const std::shared_ptr<TableViewCell>& cell, const IndexPath& lastPath);
    std::shared_ptr<TableViewCell> obtainCell(const IndexPath& path);
    void showCell(const IndexPath& path, const std::shared_ptr<TableViewCell>& cell);
    void configureCell(TableViewCell& cell, const IndexPath& path);
    void layoutCells(const gfx::Rect& visible);
    void layoutSupplementaryViews(const gfx::Rect& visible);
    std::shared_ptr<View> makeTitleView(const std::string& title, bool header) const;
    // Records the update and applies it now, or at endUpdates() inside a batch.
    void queueRowUpdate(TableViewUpdate::Kind kind, const std::vector<IndexPath>& indexPaths,
                        TableViewRowAnimation animation, std::vector<IndexPath>& pending);
    void queueSectionUpdate(TableViewUpdate::Kind kind, const std::vector<long>& sections,
                            TableViewRowAnimation animation, std::vector<long>& pending);
    void applyUnlessBatched();
    void applyPending();
    void record(TableViewUpdate update);
    bool isValid(const IndexPath& path) const { return geometry_.contains(path); }
    void unhighlightTouchedRow();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    gfx::Color separatorColor_ = gfx::Color::withWhite(0.78);
    gfx::EdgeInsets separatorInset_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;

    bool loaded_ = false;
    TableGeometry geometry_;
    std::vector<SectionContent> sectionContent_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells_;
    // A free cell and the row it showed last.
    struct ReusableCell {
        std::shared_ptr<TableViewCell> cell;
        IndexPath lastPath;
    };
    std::map<std::string, std::vector<ReusableCell>> reusePool_;
    // The row whose cell the data source is being asked for.
    std::optional<IndexPath> obtaining_;
    std::map<std::string, std::function<std::shared_ptr<TableViewCell>()>> factories_;
    std::map<long, std::shared_ptr<View>> shownHeaders_;
    std::map<long, std::shared_ptr<View>> shownFooters_;
    std::optional<IndexPath> selected_;
    std::vector<TableViewUpdate> updates_;
    int updateDepth_ = 0;
    TableUpdateBatch pending_;
    std::optional<IndexPath> touchedRow_;
};

} // namespace ui
