/*
 * Shows the rows of a data source as cells, creating them for the visible part and pooling those
 * that leave it. Counts and heights are read into geometry_ by rebuildGeometry(), and
 * layoutSubviews() turns that geometry into cells, headers and footers. Inserts, deletes and
 * reloads gather in pending_ until applyPending() carries the shown cells and the selection to
 * their new paths. cells_, selected_ and geometry_ must describe the same rows. The source and
 * delegate can call back into the table, so several methods copy state or hold a reference to the
 * table before asking them.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/TemporaryChange.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Label.h"
#include "platform/ui/Recording.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {

constexpr double kPlainTitleHeight = 22;
constexpr double kGroupedHeaderTitleHeight = 38;
constexpr double kGroupedFooterTitleHeight = 30;
constexpr double kGroupedSpacing = 10;

} // namespace

// The two section heights set here apply only to sections that have a header or footer view;
// titles and bare gaps get their heights in automaticHeight().
TableView::TableView(fnd::Passkey key, const gfx::Rect& frame, TableViewStyle style)
    : ScrollView(key, frame), style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? kPlainTitleHeight : kGroupedSpacing),
      sectionFooterHeight_(style == TableViewStyle::Plain ? kPlainTitleHeight : kGroupedSpacing),
      separatorInset_(0, TableViewCell::kMargin, 0, 0) {
    setBackgroundColor(style == TableViewStyle::Plain ? gfx::Color::whiteColor()
                                                      : gfx::Color::withWhite(0.94));
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

std::string TableView::className() const {
    return "TableView";
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadOnNextLayout();
}

// The same object also serves as the scroll view's delegate, passed on as its base type. The
// heights may differ under the new delegate, so the geometry has to be read again.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    reloadOnNextLayout();
}

// Only marks the geometry as stale. The next layout or the next query through ensureLoaded() reads
// it again, whichever comes first. Unlike reloadData(), this keeps the selection and the shown
// cells whose rows still exist.
void TableView::reloadOnNextLayout() {
    loaded_ = false;
    setNeedsLayout();
}

// ---- appearance ------------------------------------------------------------------------

void TableView::setRowHeight(double height) {
    rowHeight_ = std::max(height, 0.0);
    reloadOnNextLayout();
}

// Used when a section has a header view and its height is left automatic; a title alone does not
// use it.
void TableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = std::max(height, 0.0);
    reloadOnNextLayout();
}

void TableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = std::max(height, 0.0);
    reloadOnNextLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    configureShownCells();
}

void TableView::setSeparatorInset(const gfx::EdgeInsets& inset) {
    separatorInset_ = inset;
    configureShownCells();
}

void TableView::setSeparatorColor(const gfx::Color& color) {
    separatorColor_ = color;
    configureShownCells();
}

// Passes changed table settings to the cells on screen. Other cells get them in showCell(), so no
// reload is needed.
void TableView::configureShownCells() {
    for (const auto& [path, cell] : cells_) {
        configureCell(*cell, path);
    }
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    removeSubviewIfPresent(backgroundView_);
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setUserInteractionEnabled(false);
        // Index 0 keeps it behind everything else; showCell() counts on that when it inserts the
        // first cell at index 1.
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    removeSubviewIfPresent(tableHeaderView_);
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) {
        addSubview(tableHeaderView_);
    }
    // The header's height is the top of the first section, so a change moves every row. A table
    // that is not loaded yet will read the height when it loads.
    if (loaded_) {
        rebuildGeometry();
    }
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    removeSubviewIfPresent(tableFooterView_);
    tableFooterView_ = std::move(view);
    if (tableFooterView_) {
        addSubview(tableFooterView_);
    }
    // The footer lies below the sections and moves none of them, so a layout pass, which also sets
    // the content size, is enough.
    setNeedsLayout();
}

// ---- loading -------------------------------------------------------------------------------

void TableView::ensureLoaded() {
    if (!loaded_) {
        // Set before the rebuild, because the source or delegate may ask the table for its counts
        // while being asked. That call would otherwise start a rebuild inside the rebuild; as it
        // is, it gets the geometry held so far.
        loaded_ = true;
        rebuildGeometry();
    }
}

// The data source and the delegate are asked section by section, in the
// order they have always been asked; the geometry is worked out afterwards.
void TableView::rebuildGeometry() {
    // Holds the table alive until the end, even if a callback releases the last other reference to
    // it.
    const auto protector = weak_from_this().lock();
    const auto source = dataSource();
    const auto d = tableDelegate();
    // Without a source the count is 0, so the loop never runs and source is not dereferenced.
    // Negative counts are treated as 0, here and for the rows.
    const long count = source ? std::max(0L, source->numberOfSectionsInTableView(*this)) : 0;
    // Everything is collected in locals and stored at the end, so a callback that queries the
    // table meanwhile does not see a half-built geometry.
    std::vector<TableGeometry::Heights> heights(static_cast<size_t>(count));
    std::vector<SectionContent> content(static_cast<size_t>(count));
    for (long s = 0; s < count; ++s) {
        TableGeometry::Heights& height = heights[static_cast<size_t>(s)];
        SectionContent& section = content[static_cast<size_t>(s)];
        const long rows = std::max(0L, source->tableViewNumberOfRowsInSection(*this, s));
        section.headerTitle = source->tableViewTitleForHeaderInSection(*this, s);
        section.footerTitle = source->tableViewTitleForFooterInSection(*this, s);

        height.header = d ? d->tableViewHeightForHeaderInSection(*this, s) : kAutomaticDimension;
        // A negative height asks for an automatic one, which depends on whether there is a view,
        // so the view is fetched now. With a fixed height the view is left to
        // layoutSupplementaryViews(), which asks for it when the header comes on screen.
        if (height.header < 0) {
            section.headerView = d ? d->tableViewViewForHeaderInSection(*this, s) : nullptr;
            height.header = automaticHeight(section.headerView != nullptr, sectionHeaderHeight_,
                                            section.headerTitle.has_value(), kGroupedHeaderTitleHeight);
        }
        height.rows.reserve(static_cast<size_t>(rows));
        for (long r = 0; r < rows; ++r) {
            // The delegate's answer replaces rowHeight_ for every row; there is no automatic case
            // here, and TableGeometry raises a negative height to 0.
            height.rows.push_back(d ? d->tableViewHeightForRowAtIndexPath(*this, {s, r}) : rowHeight_);
        }
        height.footer = d ? d->tableViewHeightForFooterInSection(*this, s) : kAutomaticDimension;
        if (height.footer < 0) {
            section.footerView = d ? d->tableViewViewForFooterInSection(*this, s) : nullptr;
            height.footer = automaticHeight(section.footerView != nullptr, sectionFooterHeight_,
                                            section.footerTitle.has_value(), kGroupedFooterTitleHeight);
        }
    }
    // The new geometry goes in before any cells are dropped, because each drop calls the delegate,
    // which may ask the table where its rows are.
    geometry_ = TableGeometry(tableHeaderView_ ? tableHeaderView_->frame().height() : 0, heights);
    sectionContent_ = std::move(content);
    dropCellsWhere([this](const IndexPath& path) { return !isValid(path); });
    if (selected_ && !isValid(*selected_)) {
        selected_.reset();
    }
    setContentSize({bounds().width(), contentHeight()});
    setNeedsLayout();
}

// A view takes the height set on the table, a title the fixed height of the style, and a section
// with neither gets 0 in a plain table or a gap of 10 in a grouped one. A grouped header title
// therefore gets 38 and a footer title 30, while a plain title gets 22 in both places.
double TableView::automaticHeight(bool hasView, double viewHeight, bool hasTitle,
                                  double groupedTitleHeight) const {
    const bool plain = style_ == TableViewStyle::Plain;
    if (hasView) {
        return viewHeight;
    }
    if (hasTitle) {
        return plain ? kPlainTitleHeight : groupedTitleHeight;
    }
    return plain ? 0 : kGroupedSpacing;
}

double TableView::sectionsBottom() const {
    if (geometry_.numberOfSections() > 0) {
        return geometry_.bottom();
    }
    // Read from the view, since a geometry that has not been built yet has a top of 0.
    return tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
}

double TableView::contentHeight() const {
    return sectionsBottom() + (tableFooterView_ ? tableFooterView_->frame().height() : 0);
}

// Starts afresh: the shown cells go to the pool, and the selection and any queued changes are
// lost. An open beginUpdates() stays open, with an empty batch.
void TableView::reloadData() {
    const auto protector = weak_from_this().lock();
    // Queued changes name rows of the old state and would shift the wrong ones after the reload.
    pending_ = TableUpdateBatch{};
    dropAllCells();
    dropSupplementaryViews();
    selected_.reset();
    loaded_ = true;
    rebuildGeometry();
    record({TableViewUpdate::Kind::ReloadData, {}, {}, TableViewRowAnimation::None, false});
}

long TableView::numberOfSections() {
    ensureLoaded();
    return geometry_.numberOfSections();
}

long TableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    return geometry_.numberOfRows(section);
}

void TableView::record(TableViewUpdate update) {
    Recording::append(updates_, std::move(update));
}

// ---- updates ----------------------------------------------------------------------------------

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                       TableViewRowAnimation animation) {
    queueRowUpdate(TableViewUpdate::Kind::ReloadRows, indexPaths, animation, pending_.reloadRows);
}

void TableView::reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation) {
    queueSectionUpdate(TableViewUpdate::Kind::ReloadSections, sections, animation, pending_.reloadSections);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                       TableViewRowAnimation animation) {
    queueRowUpdate(TableViewUpdate::Kind::InsertRows, indexPaths, animation, pending_.insertRows);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                       TableViewRowAnimation animation) {
    queueRowUpdate(TableViewUpdate::Kind::DeleteRows, indexPaths, animation, pending_.deleteRows);
}

void TableView::insertSections(const std::vector<long>& sections, TableViewRowAnimation animation) {
    queueSectionUpdate(TableViewUpdate::Kind::InsertSections, sections, animation, pending_.insertSections);
}

void TableView::deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation) {
    queueSectionUpdate(TableViewUpdate::Kind::DeleteSections, sections, animation, pending_.deleteSections);
}

// Records the call at once with the paths as given, even inside a batch. The pending list belongs
// to pending_, which applyPending() moves away, so the paths must be added before that call.
void TableView::queueRowUpdate(TableViewUpdate::Kind kind, const std::vector<IndexPath>& indexPaths,
                               TableViewRowAnimation animation, std::vector<IndexPath>& pending) {
    record({kind, indexPaths, {}, animation, animation != TableViewRowAnimation::None});
    pending.insert(pending.end(), indexPaths.begin(), indexPaths.end());
    applyUnlessBatched();
}

void TableView::queueSectionUpdate(TableViewUpdate::Kind kind, const std::vector<long>& sections,
                                   TableViewRowAnimation animation, std::vector<long>& pending) {
    record({kind, {}, sections, animation, animation != TableViewRowAnimation::None});
    pending.insert(pending.end(), sections.begin(), sections.end());
    applyUnlessBatched();
}

void TableView::applyUnlessBatched() {
    if (updateDepth_ == 0) {
        applyPending();
    }
}

void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    // A call without a matching beginUpdates() is ignored, so the depth never goes below 0.
    if (updateDepth_ == 0) {
        return;
    }
    // Nested pairs count as one batch: after two calls to beginUpdates(), only the second
    // endUpdates() applies it.
    if (--updateDepth_ == 0) {
        applyPending();
    }
}

// Runs in a fixed order: note the old counts, move cells and selection to their new paths, read
// the source again, then compare counts. The source must hold its changed data by the time this is
// called.
void TableView::applyPending() {
    const auto protector = weak_from_this().lock();
    TableUpdateBatch batch = std::move(pending_);
    // Gives changes queued by a callback an empty batch of their own.
    pending_ = TableUpdateBatch{};
    // Nothing needs mapping when the geometry is stale; the next load reads the source's counts as
    // they are then.
    if (!loaded_) {
        return;
    }
    batch.normalize();

    std::vector<long> oldCounts;
    for (long s = 0; s < geometry_.numberOfSections(); ++s) {
        oldCounts.push_back(geometry_.numberOfRows(s));
    }
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    // A copy, because dropCell() erases from cells_ while this loop runs.
    const auto shown = cells_;
    for (const auto& [path, cell] : shown) {
        // Rows with a new path keep their cell. Deleted and reloaded ones have none, so their cell
        // goes to the pool and the layout asks the source again if the row shows.
        if (auto target = batch.newPath(path)) {
            moved[*target] = cell;
        } else {
            dropCell(path, true);
        }
    }
    cells_ = std::move(moved);
    if (selected_) {
        // Follows the row to its new place; deleting or reloading the selected row clears the
        // selection.
        selected_ = batch.newPath(*selected_);
    }
    // Headers and footers are keyed by section index, and those indexes may now mean other
    // sections.
    dropSupplementaryViews();
    rebuildGeometry();

    std::vector<long> newCounts;
    for (long s = 0; s < geometry_.numberOfSections(); ++s) {
        newCounts.push_back(geometry_.numberOfRows(s));
    }
    // Can only be checked now, as the new counts come from the rebuild. If a section had 3 rows,
    // one was inserted and the source still says 3, the expected count of 4 is missed and
    // everything is reloaded.
    if (!batch.countsAgree(oldCounts, newCounts)) {
        fnd::Log::warning("table view: the data source's counts do not match the rows inserted and deleted; "
                          "reloading all rows");
        reloadData();
        return;
    }
    setNeedsLayout();
}

// Moves the cells and the selection but does not tell the source; moveRowByUser() does that
// itself.
void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    ensureLoaded();
    record({TableViewUpdate::Kind::MoveRow, {from, to}, {}, TableViewRowAnimation::None, false});
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (const auto& [path, cell] : cells_) {
        // A new map is filled because the paths are its keys. The mapping gives each row a path of
        // its own, so no cell overwrites another.
        moved[TableUpdateBatch::pathAfterMove(path, from, to)] = cell;
    }
    cells_ = std::move(moved);
    if (selected_) {
        selected_ = TableUpdateBatch::pathAfterMove(*selected_, from, to);
    }
    rebuildGeometry();
}

// ---- cells -------------------------------------------------------------------------------------

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto& pool = reusePool_[identifier];
    if (!pool.empty()) {
        auto taken = std::find_if(pool.begin(), pool.end(), [this](const ReusableCell& free) {
            // obtaining_ is set by obtainCell(); for a call made at another time nothing matches
            // and the last cell is taken.
            return obtaining_ && free.lastPath == *obtaining_;
        });
        if (taken == pool.end()) {
            taken = std::prev(pool.end());
        }
        auto cell = std::move(taken->cell);
        // Taken out of the pool before it is prepared, so it cannot be handed out twice.
        pool.erase(taken);
        cell->prepareForReuse();
        return cell;
    }
    auto factory = factories_.find(identifier);
    // With an empty pool and no usable factory the result is null, and the source has to make a
    // cell itself.
    return factory != factories_.end() && factory->second ? factory->second() : nullptr;
}

void TableView::registerCellFactory(const std::string& identifier,
                                    std::function<std::shared_ptr<TableViewCell>()> factory) {
    factories_[identifier] = std::move(factory);
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell, const IndexPath& lastPath) {
    // A cell without an identifier could never be asked for again, so it is not kept.
    if (cell->reuseIdentifier().empty()) {
        return;
    }
    auto& pool = reusePool_[cell->reuseIdentifier()];
    const auto queued =
        std::find_if(pool.begin(), pool.end(), [&cell](const ReusableCell& free) { return free.cell == cell; });
    // The same cell must not be queued twice, or two rows would be given one cell.
    if (queued == pool.end()) {
        pool.push_back({cell, lastPath});
    }
}

// Takes a cell off the table and tells the delegate. A path without a cell is ignored, which lets
// callers work through a list of paths that a callback has made stale.
void TableView::dropCell(const IndexPath& path, bool enqueueCell) {
    auto found = cells_.find(path);
    if (found == cells_.end()) {
        return;
    }
    // This reference keeps the cell alive after its entry is erased, until the delegate has been
    // told.
    const auto cell = found->second;
    cells_.erase(found);
    removeSubviewIfPresent(cell);
    // The cell may leave in the middle of a touch, and a pooled cell must not come back
    // highlighted.
    if (cell->isHighlighted()) {
        cell->setHighlighted(false, false);
    }
    if (auto d = tableDelegate()) {
        d->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, path);
    }
    // Done last, so that a dequeue made from the delegate's callback cannot hand out this cell
    // while it is still being reported.
    if (enqueueCell) {
        enqueue(cell, path);
    }
}

void TableView::dropAllCells() {
    dropCellsWhere([](const IndexPath&) { return true; });
}

// The paths are gathered first: dropping a cell tells the delegate, which
// may change the shown cells.
void TableView::dropCellsWhere(const std::function<bool(const IndexPath&)>& drops) {
    std::vector<IndexPath> dropped;
    for (const auto& [path, cell] : cells_) {
        if (drops(path)) {
            dropped.push_back(path);
        }
    }
    for (const IndexPath& path : dropped) {
        dropCell(path, true);
    }
}

void TableView::dropSupplementaryViews() {
    for (auto* shown : {&shownHeaders_, &shownFooters_}) {
        for (const auto& [section, view] : *shown) {
            removeSubviewIfPresent(view);
        }
        shown->clear();
    }
}

// Asks the source for the row's cell and always returns one: a missing or doubly used cell is
// replaced by an empty one, so the layout can go on.
std::shared_ptr<TableViewCell> TableView::obtainCell(const IndexPath& path) {
    const auto source = dataSource();
    std::shared_ptr<TableViewCell> cell;
    if (source) {
        // Lasts only for this block, so the hint to dequeueReusableCellWithIdentifier() does not
        // outlive the question.
        const fnd::TemporaryChange asking(obtaining_, std::optional<IndexPath>(path));
        cell = source->tableViewCellForRowAtIndexPath(*this, path);
    }
    if (!cell) {
        fnd::Log::warning("table view: the data source gave no cell for row " + std::to_string(path.row) +
                          " of section " + std::to_string(path.section));
        return fnd::make<TableViewCell>();
    }
    // The source may return a cell it kept for itself while the pool still holds it. Left there,
    // it could be dequeued for another row while it is on screen.
    if (!cell->reuseIdentifier().empty()) {
        auto& pool = reusePool_[cell->reuseIdentifier()];
        std::erase_if(pool, [&cell](const ReusableCell& free) { return free.cell == cell; });
    }
    // A view has one frame and one superview, so a cell listed under two rows could show in only
    // one of them.
    const bool shownElsewhere = std::any_of(cells_.begin(), cells_.end(), [&](const auto& entry) {
        return entry.second == cell && entry.first != path;
    });
    if (shownElsewhere) {
        fnd::Log::warning("table view: one cell was given for two rows; the second shows empty");
        return fnd::make<TableViewCell>();
    }
    return cell;
}

// Brings a cell in line with the table, the source and the delegate for the given row. Without a
// source nothing can be edited or reordered; an editable row without a delegate gets the Delete
// style.
void TableView::configureCell(TableViewCell& cell, const IndexPath& path) {
    const auto source = dataSource();
    const auto d = tableDelegate();
    const bool editable = source && source->tableViewCanEditRowAtIndexPath(*this, path);
    const TableViewCellEditingStyle editingStyle =
        editable
            ? (d ? d->tableViewEditingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete)
            : TableViewCellEditingStyle::None;
    cell.applyTableSettings(separatorStyle_, separatorColor_, separatorInset_, editingStyle);
    cell.setShowsReorderControl(source && source->tableViewCanMoveRowAtIndexPath(*this, path));
    cell.setShouldIndentWhileEditing(!d || d->tableViewShouldIndentWhileEditingRowAtIndexPath(*this, path));
    if (cell.isEditing() != editing_) {
        cell.setEditing(editing_, false);
    }
}

void TableView::showCell(const IndexPath& path, const std::shared_ptr<TableViewCell>& cell) {
    // Entered first, because the search for neighbours below looks up the cell's own place in the
    // map.
    cells_[path] = cell;
    configureCell(*cell, path);
    cell->setFrame(rectForRowAtIndexPath(path));
    // Cells sit in row order, so that dumps and lookups read top to bottom.
    auto next = cells_.upper_bound(path);
    auto at = cells_.find(path);
    // Places the cell under the next shown row, or else over the previous one. With rows 3 and 5
    // shown, row 4 goes below 5, and a later row 6 goes above 5. The superview is checked because
    // a neighbour may have been taken out of the table by other code.
    if (next != cells_.end() && next->second->superview().get() == this) {
        insertSubviewBelow(cell, next->second);
    } else if (at != cells_.begin() && std::prev(at)->second->superview().get() == this) {
        insertSubviewAbove(cell, std::prev(at)->second);
    } else {
        insertSubview(cell, backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0);
    }
    // selected_ is what counts, not the cell: a reused one may carry another row's state, and a
    // selected row may have been off screen until now.
    const bool selected = selected_ == path;
    if (cell->isSelected() != selected) {
        cell->setSelected(selected, false);
    }
    // Told last, so the delegate can still change what the table has set up.
    if (auto d = tableDelegate()) {
        d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, path);
    }
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    // Brings cells_ up to date with the scroll position and any reload. A row outside the visible
    // part has no cell, so the result is null.
    layoutIfNeeded();
    auto found = cells_.find(indexPath);
    return found == cells_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : cells_) {
        cells.push_back(cell);
    }
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : cells_) {
        paths.push_back(path);
    }
    return paths;
}

// Compares addresses, so only a cell the table shows at present is found; a pooled one gives none.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [path, shown] : cells_) {
        if (shown.get() == &cell) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point point) {
    ensureLoaded();
    return geometry_.pathAt(point, bounds().width());
}

std::shared_ptr<View> TableView::headerViewForSection(long section) {
    layoutIfNeeded();
    auto found = shownHeaders_.find(section);
    return found == shownHeaders_.end() ? nullptr : found->second;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) {
    layoutIfNeeded();
    auto found = shownFooters_.find(section);
    return found == shownFooters_.end() ? nullptr : found->second;
}

// ---- geometry ------------------------------------------------------------------------------------

gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    return geometry_.rectForRow(indexPath, bounds().width());
}

gfx::Rect TableView::rectForSection(long section) {
    ensureLoaded();
    return geometry_.rectForSection(section, bounds().width());
}

gfx::Rect TableView::rectForHeaderInSection(long section) {
    ensureLoaded();
    return geometry_.rectForHeader(section, bounds().width());
}

gfx::Rect TableView::rectForFooterInSection(long section) {
    ensureLoaded();
    return geometry_.rectForFooter(section, bounds().width());
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                       bool animated) {
    ensureLoaded();
    if (!isValid(indexPath)) {
        fnd::Log::warning("table view: cannot scroll to a row that does not exist");
        return;
    }
    // Recorded even when the row is in view already and the offset stays as it is.
    record({TableViewUpdate::Kind::ScrollToRow, {indexPath}, {}, TableViewRowAnimation::None, animated});
    const gfx::Rect row = rectForRowAtIndexPath(indexPath);
    const gfx::EdgeInsets inset = contentInset();
    const double height = bounds().height();
    // The insets cover part of the bounds, so a row counts as visible only between them.
    const double visibleTop = contentOffset().y + inset.top;
    const double visibleBottom = contentOffset().y + height - inset.bottom;
    double y = contentOffset().y;
    // Scrolls as little as needed: a row above the window goes to its top, one below to its
    // bottom, and one fully in view stays. With a height of 480, a top inset of 64 and an offset
    // of 0, a row from 1000 to 1044 is below, and y becomes 1044 - 480 = 564.
    if (position == TableViewScrollPosition::None) {
        if (row.minY() < visibleTop) {
            position = TableViewScrollPosition::Top;
        } else if (row.maxY() > visibleBottom) {
            position = TableViewScrollPosition::Bottom;
        }
    }
    switch (position) {
    case TableViewScrollPosition::Top:
        y = row.minY() - inset.top;
        break;
    case TableViewScrollPosition::Middle:
        // Centres the row between the insets. For a height of 480, a top inset of 64 and a row
        // centre of 1022, y is 1022 - 64 - 208 = 750.
        y = row.midY() - inset.top - (height - inset.top - inset.bottom) / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = row.maxY() - height + inset.bottom;
        break;
    case TableViewScrollPosition::None:
        break;
    }
    const gfx::Point target = clampedContentOffset({contentOffset().x, y});
    // An offset that does not change is not set again.
    if (target != contentOffset()) {
        setContentOffset(target, animated);
    }
}

// ---- layout ---------------------------------------------------------------------------------------

void TableView::layoutSubviews() {
    const auto protector = weak_from_this().lock();
    ensureLoaded();
    const gfx::Rect visible = bounds();
    setContentSize({visible.width(), contentHeight()});
    if (backgroundView_) {
        backgroundView_->setFrame(visible);
    }
    if (tableHeaderView_) {
        // Takes the table's width but keeps its own height, on which the section tops were based.
        tableHeaderView_->setFrame({0, 0, visible.width(), tableHeaderView_->frame().height()});
    }
    if (tableFooterView_) {
        tableFooterView_->setFrame(
            {0, sectionsBottom(), visible.width(), tableFooterView_->frame().height()});
    }
    // Cells come before headers and footers, which are then brought to the front and cover the
    // rows that pass beneath them.
    layoutCells(visible);
    layoutSupplementaryViews(visible);
}

// With rows of 44 from 0 and a visible part of 100 to 300, rows 2 to 6 are wanted. Cells that
// leave are dropped before new ones are obtained, so that they can be reused in the same pass.
void TableView::layoutCells(const gfx::Rect& visible) {
    const std::vector<IndexPath> wanted = geometry_.rowsBetween(visible.minY(), visible.maxY());
    dropCellsWhere(
        [&](const IndexPath& path) { return !std::binary_search(wanted.begin(), wanted.end(), path); });
    for (const IndexPath& path : wanted) {
        if (!cells_.contains(path)) {
            showCell(path, obtainCell(path));
        }
    }
    // Cells that stayed on screen may have moved too, after a change above them or of the width.
    for (const auto& [path, cell] : cells_) {
        cell->setFrame(rectForRowAtIndexPath(path));
    }
}

// The width of 320 is provisional: place() sets the real frame, and the label's flexible width and
// height let it follow with its side margins kept. The header flag matters only in the plain
// style, where it picks the font size.
std::shared_ptr<View> TableView::makeTitleView(const std::string& title, bool header) const {
    const bool plain = style_ == TableViewStyle::Plain;
    auto view = fnd::make<View>(gfx::Rect(0, 0, 320, kPlainTitleHeight));
    if (plain) {
        view->setBackgroundColor(gfx::Color::withWhite(0.94));
    }
    auto label = fnd::make<Label>(
        gfx::Rect(TableViewCell::kMargin, 0, 320 - 2 * TableViewCell::kMargin, kPlainTitleHeight));
    label->setText(title);
    label->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    if (plain) {
        label->setFont(gfx::Font::boldSystemFont(header ? 17 : 14));
    } else {
        label->setFont(gfx::Font::systemFont(14));
        label->setTextColor(gfx::Color::withWhite(0.43));
        label->setNumberOfLines(0);
    }
    view->addSubview(label);
    return view;
}

void TableView::layoutSupplementaryViews(const gfx::Rect& visible) {
    const auto d = tableDelegate();
    const bool plain = style_ == TableViewStyle::Plain;
    const double width = visible.width();
    // Shows, moves or removes one header or footer. Views are made when they first come on screen
    // and forgotten when they leave it, so a title view is built anew on its return.
    auto place = [&](std::map<long, std::shared_ptr<View>>& shown, long s, gfx::Rect rect, bool header) {
        const bool onScreen = rect.height() > 0 && rect.intersects(visible);
        auto found = shown.find(s);
        if (!onScreen) {
            if (found != shown.end()) {
                found->second->removeFromSuperview();
                shown.erase(found);
            }
            return;
        }
        std::shared_ptr<View> view = found != shown.end() ? found->second : nullptr;
        if (!view) {
            // An earlier callback in this pass may have reloaded the table with fewer sections.
            if (s >= static_cast<long>(sectionContent_.size())) {
                return;
            }
            // A copy: the delegate asked below may reload the table.
            const SectionContent section = sectionContent_[static_cast<size_t>(s)];
            // A view fetched while measuring comes first, then one the delegate gives now, then
            // one made from the title. A section with none of them keeps its space empty.
            view = header ? section.headerView : section.footerView;
            if (!view && d) {
                view = header ? d->tableViewViewForHeaderInSection(*this, s)
                              : d->tableViewViewForFooterInSection(*this, s);
            }
            const auto& title = header ? section.headerTitle : section.footerTitle;
            if (!view && title) {
                view = makeTitleView(*title, header);
            }
            if (!view) {
                return;
            }
            shown[s] = view;
            addSubview(view);
        }
        view->setFrame(rect);
        // Cells may have been added since the last pass, so the order is restored each time.
        bringSubviewToFront(view);
    };
    for (long s = 0; s < geometry_.numberOfSections(); ++s) {
        // Rectangles first: placing the header may reload the table.
        gfx::Rect header = geometry_.rectForHeader(s, width);
        const gfx::Rect footer = geometry_.rectForFooter(s, width);
        if (plain) {
            const double pinned = visible.minY() + contentInset().top;
            // Keeps a plain header at the top of the window while its section passes, without
            // letting it leave the section. With a header of 22 at 0 and the footer at 440, a
            // window top of 300 puts it at 300, one of 430 stops it at 418, and one of -50 leaves
            // it at 0.
            header.origin.y = std::max(header.minY(), std::min(pinned, footer.minY() - header.height()));
        }
        place(shownHeaders_, s, header, true);
        place(shownFooters_, s, footer, false);
    }
}

// ---- selection --------------------------------------------------------------------------------------

void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                                     TableViewScrollPosition position) {
    ensureLoaded();
    if (indexPath && !isValid(*indexPath)) {
        indexPath.reset();
    }
    if (selected_ && selected_ != indexPath) {
        // A row off screen has no cell to update; showCell() sets its state from selected_ when it
        // appears.
        if (auto cell = cells_.contains(*selected_) ? cells_[*selected_] : nullptr) {
            cell->setSelected(false, animated);
        }
    }
    selected_ = indexPath;
    record({TableViewUpdate::Kind::Select,
            indexPath ? std::vector{*indexPath} : std::vector<IndexPath>{},
            {},
            TableViewRowAnimation::None,
            animated});
    if (!indexPath) {
        return;
    }
    if (auto found = cells_.find(*indexPath); found != cells_.end()) {
        found->second->setSelected(true, animated);
    }
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(*indexPath, position, animated);
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    record({TableViewUpdate::Kind::Deselect, {indexPath}, {}, TableViewRowAnimation::None, animated});
    // Deselecting some other row leaves the selection alone, though its cell is still set to
    // unselected.
    if (selected_ == indexPath) {
        selected_.reset();
    }
    if (auto found = cells_.find(indexPath); found != cells_.end()) {
        found->second->setSelected(false, animated);
    }
}

// Selection by a tap, with the delegate able to refuse or redirect it. When row 2 is selected and
// row 5 is tapped, it is asked about selecting 5 and deselecting 2, then told that 2 is deselected
// and finally that 5 is selected.
void TableView::selectRowByUser(const IndexPath& indexPath) {
    const auto protector = weak_from_this().lock();
    ensureLoaded();
    if (!isValid(indexPath) || !allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) {
        return;
    }
    const auto d = tableDelegate();
    const auto target = d ? d->tableViewWillSelectRowAtIndexPath(*this, indexPath) : indexPath;
    // Checked again because the delegate may have named another row or changed the table.
    if (!target || !isValid(*target)) {
        return;
    }
    if (selected_ && *selected_ != *target) {
        const IndexPath old = *selected_;
        const auto confirmed = d ? d->tableViewWillDeselectRowAtIndexPath(*this, old) : old;
        if (confirmed) {
            selected_.reset();
            if (auto found = cells_.find(*confirmed); found != cells_.end()) {
                found->second->setSelected(false, false);
            }
            if (d) {
                d->tableViewDidDeselectRowAtIndexPath(*this, *confirmed);
            }
        }
    }
    // The calls about the old row may have reloaded the table, so the target may be gone by now.
    if (!isValid(*target)) {
        return;
    }
    // Stored before the delegate is told, so that it sees the new selection and may clear it from
    // its callback.
    selected_ = *target;
    if (auto found = cells_.find(*target); found != cells_.end()) {
        found->second->setSelected(true, false);
    }
    if (d) {
        d->tableViewDidSelectRowAtIndexPath(*this, *target);
    }
}

// ---- editing ------------------------------------------------------------------------------------------

void TableView::setEditing(bool editing, bool animated) {
    if (editing == editing_) {
        return;
    }
    editing_ = editing;
    record({TableViewUpdate::Kind::SetEditing, {}, {}, TableViewRowAnimation::None, animated});
    for (const auto& [path, cell] : cells_) {
        configureCell(*cell, path);
        cell->setEditing(editing, animated);
    }
    setNeedsLayout();
}

void TableView::moveRowByUser(const IndexPath& from, const IndexPath& to) {
    const auto protector = weak_from_this().lock();
    ensureLoaded();
    if (!isValid(from) || !geometry_.containsSection(to.section)) {
        return;
    }
    const auto source = dataSource();
    if (!source || !source->tableViewCanMoveRowAtIndexPath(*this, from)) {
        return;
    }
    // Within its own section the moved row does not count, since it is taken out first. In a
    // section of 5 rows the last place is 4, while a row coming from elsewhere may go to 5, after
    // the last one.
    const long rowsThere = numberOfRowsInSection(to.section) - (to.section == from.section ? 1 : 0);
    IndexPath proposed{to.section, std::clamp(to.row, 0L, rowsThere)};
    const auto d = tableDelegate();
    const IndexPath target =
        d ? d->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*this, from, proposed)
          : proposed;
    moveRowAtIndexPath(from, target);
    // The source is told after the cells have moved. The rebuild inside moveRowAtIndexPath() still
    // saw its counts from before the move, so the geometry is read once more below.
    source->tableViewMoveRowAtIndexPathToIndexPath(*this, from, target);
    rebuildGeometry();
}

// Passes the edit on for the row the cell shows now. The table removes nothing by itself: the
// source has to change its data and call the update methods.
void TableView::commitEditingForCell(TableViewCell& cell, TableViewCellEditingStyle style) {
    const auto protector = weak_from_this().lock();
    const auto path = indexPathForCell(cell);
    const auto source = dataSource();
    if (path && source) {
        source->tableViewCommitEditingStyleForRowAtIndexPath(*this, style, *path);
    }
}

void TableView::accessoryButtonTappedForCell(TableViewCell& cell) {
    const auto protector = weak_from_this().lock();
    const auto path = indexPathForCell(cell);
    if (auto d = tableDelegate(); d && path) {
        d->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, *path);
    }
}

// ---- touches --------------------------------------------------------------------------------------------

void TableView::touchesBegan(const Touch& touch) {
    ScrollView::touchesBegan(touch);
    touchedRow_ = geometry_.pathAt(touch.locationInView(this), bounds().width());
    if (!touchedRow_ || !allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) {
        touchedRow_.reset();
        return;
    }
    if (auto found = cells_.find(*touchedRow_); found != cells_.end()) {
        found->second->setHighlighted(true, false);
    }
}

// Needs touchedRow_ to find the cell, so callers must call this before they reset it.
void TableView::unhighlightTouchedRow() {
    if (!touchedRow_) {
        return;
    }
    if (auto found = cells_.find(*touchedRow_); found != cells_.end()) {
        found->second->setHighlighted(false, false);
    }
}

void TableView::touchesMoved(const Touch& touch) {
    ScrollView::touchesMoved(touch);
    // Once the touch scrolls, the row is forgotten, so lifting the finger later does not select
    // it.
    if (touchBecameDrag()) {
        unhighlightTouchedRow();
        touchedRow_.reset();
    }
}

void TableView::touchesEnded(const Touch& touch) {
    const auto protector = weak_from_this().lock();
    // Read before the scroll view handles the end of the touch, which may clear its drag state.
    const bool dragged = touchBecameDrag();
    ScrollView::touchesEnded(touch);
    const auto row = touchedRow_;
    // The highlight and touchedRow_ are cleared before the selection, whose delegate calls may
    // reload the table or start other work.
    unhighlightTouchedRow();
    touchedRow_.reset();
    if (row && !dragged) {
        selectRowByUser(*row);
    }
}

// Ends the highlight as touchesEnded() does, but never selects.
void TableView::touchesCancelled(const Touch& touch) {
    ScrollView::touchesCancelled(touch);
    unhighlightTouchedRow();
    touchedRow_.reset();
}

std::string TableView::description() const {
    std::string text = ScrollView::description();
    if (editing_) {
        text += " editing";
    }
    return text;
}

} // namespace ui
