/*
 * Builds a table with a single tall row that holds the whole legend text. loadView sets the frames
 * and fills the row, and viewDidLoad then dresses the navigation bar and title. The text is
 * composed once, while the view loads, so a later change of the wind unit does not reach a legend
 * that is already built.
 */
#include "Classes/station/KRGraphLegendViewController.h"

#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRAPI.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

KRGraphLegendViewController::KRGraphLegendViewController(fnd::Passkey key) : SXTableViewController(key) {}

KRGraphLegendViewController::~KRGraphLegendViewController() = default;

std::shared_ptr<KRGraphLegendViewController> KRGraphLegendViewController::init() {
    return fnd::make<KRGraphLegendViewController>();
}

std::string KRGraphLegendViewController::className() const {
    return "KRGraphLegendViewController";
}

std::string KRGraphLegendViewController::legendText() {
    // Picks the wording by device; the overload lets a caller that already knows the device type
    // pass it in.
    return legendText(fnd::Device::isTablet());
}

std::string KRGraphLegendViewController::legendText(bool tablet) {
    const auto api = KRAPI::sharedKRAPI();
    // The setting holds an index into the wind units, which is first turned into the abbreviation
    // that the localized text has a placeholder for.
    const std::string abbreviation = api->speedUnitAbbreviationOf(api->unitSettingIndex("units_wind_speed"));
    return fnd::format(
        fnd::LocalizedStrings::localizedString(tablet ? "GRAPH_LEGEND_TEXT_IPAD" : "GRAPH_LEGEND_TEXT"),
        abbreviation);
}

void KRGraphLegendViewController::loadView() {
    // The base class goes first, because view() and tableView() are both used below.
    SXTableViewController::loadView();
    const bool tablet = fnd::Device::isTablet();
    const auto screen = fnd::Device::orientedScreenSize();
    // The height is what remains of the current orientation's screen after 112 points: a 320 by
    // 568 screen gives a frame of 320 by 456.
    const gfx::Rect phoneFrame(0, 0, screen.width, screen.height - 112);
    view()->setFrame(tablet ? gfx::Rect(0, 0, 768, 865) : phoneFrame);
    KRRowStyle::styleTiledTable(*this, ui::ScrollViewIndicatorStyle::Black);

    const auto& table = tableView();
    table->setFrame(tablet ? gfx::Rect(10, 0, 768, 865) : phoneFrame);
    // The legend follows its screen's size: shown under the bars, turned.
    table->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    table->setContentInset({15, 0, 0, 0});
    // 41 / 255 is about 0.16, a dark grey.
    table->setSeparatorColor(gfx::Color::withWhite(41 / 255.0, 1));

    legendRow_ =
        KRLabelValueTableCell::initWithDisclosureIndicator(false, false, false, "spotMessageTableCell");
    legendRow_->label()->setText(fnd::format("%@:", fnd::LocalizedStrings::localizedString("Legend")));
    const auto& value = legendRow_->value();
    value->setText(legendText(tablet));
    // The phone's text starts 30 points down and ends at 30 + 380 = 410, inside the row's 440. The
    // frame and the row height are both fixed, so a longer legend text needs the two changed
    // together.
    value->setFrame(tablet ? gfx::Rect(10, 0, 650, 380) : gfx::Rect(10, 30, 300, 380));
    // Zero means no limit on lines, so the legend can wrap over as many as its frame holds.
    value->setNumberOfLines(0);
    value->setTextAlignment(gfx::TextAlignment::Left);
    legendRow_->setHeight(kLegendRowHeight);
    // The row is added once its text and height are set.
    addSectionWithRows({legendRow_});
}

void KRGraphLegendViewController::viewDidLoad() {
    SXTableViewController::viewDidLoad();
    // The screen may be shown without a navigation controller or bar, and then the bar's styling
    // is skipped.
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        const auto& bar = navigation->navigationBar();
        bar->setTintColor(gfx::Color::whiteColor());
        bar->setBarStyle(ui::BarStyle::Black);
    }
    auto title = KRNavigationItemBackground::initWithFrame({0, 0, 150, 44});
    title->setTitle(fnd::LocalizedStrings::localizedString("Graph Legend"), false);
    navigationItem()->setTitleView(title);
}
