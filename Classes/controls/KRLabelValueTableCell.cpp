/*
 * Builds a label/value row in the application's colours and, on request, prepares the list its
 * value is chosen from. The constructor does all the work: it styles the row, has buildOptionList
 * attach a list controller and a tap action, and makes the disclosure image. The flags are read
 * only there, so they cannot be changed on an existing row.
 */
#include "Classes/controls/KRLabelValueTableCell.h"

#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/Utils.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

KRLabelValueTableCell::KRLabelValueTableCell(fnd::Passkey key, bool disclosureIndicator, bool,
                                             bool multiSelectionList, std::string reuseIdentifier)
    : SXLabelValueTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(),
                            KRRowStyle::labelGrey(), KRRowStyle::valueGrey(), KRRowStyle::labelGrey(),
                            std::move(reuseIdentifier)) {
    setBackgroundColor(KRRowStyle::rowBlack());
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    if (multiSelectionList) {
        buildOptionList();
    }
    // The image is made for every row but added to the content view only with the flag, so
    // tableIndicator() is set even where nothing is shown.
    tableIndicator_ = KRRowStyle::makeRightEdgeIndicator(contentWidth(), 13);
    if (disclosureIndicator) {
        contentView()->addSubview(tableIndicator_);
    }
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

KRLabelValueTableCell::~KRLabelValueTableCell() = default;

std::shared_ptr<KRLabelValueTableCell>
KRLabelValueTableCell::initWithDisclosureIndicator(bool disclosureIndicator, bool selectable,
                                                   bool multiSelectionList, std::string reuseIdentifier) {
    return fnd::make<KRLabelValueTableCell>(disclosureIndicator, selectable, multiSelectionList,
                                            std::move(reuseIdentifier));
}

std::string KRLabelValueTableCell::className() const {
    return "KRLabelValueTableCell";
}

void KRLabelValueTableCell::buildOptionList() {
    // Read once, while the row is built, so the list's frame follows the orientation of that
    // moment. On a screen 480 high the table gets 480 - 112 = 368.
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    auto list = SXMultiSelectionListViewController::init();
    list->view()->setBackgroundColor(KRRowStyle::backgroundTile());
    list->setSectionHeaderColor(KRRowStyle::captionWhite());
    const auto& table = list->tableView();
    table->setFrame({0, 0, screen.width(), screen.height() - kOptionListBottomSpace});
    table->setContentInset({kOptionListTopInset, 0, 0, 0});
    // With no background view and a clear colour, the tile set on the list's own view shows
    // through the table.
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(gfx::Color::clearColor());
    table->setIndicatorStyle(ui::ScrollViewIndicatorStyle::Black);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setSeparatorColor(KRRowStyle::separatorGrey());
    // Ownership passes to the row here, so the list has to be fully set up before this line; the
    // local pointer is empty afterwards.
    setSubCellListViewController(std::move(list));
    // This action opens the list on a tap. It is set only here, so rows without an option list do
    // not get it from this class.
    setDidSelectRow(&SXTableViewController::showSubCellsListView);
}
