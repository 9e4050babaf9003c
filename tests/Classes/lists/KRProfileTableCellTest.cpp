#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/lists/KRProfileTableCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace profile_cell_test {

std::shared_ptr<KRProfile> profileRow(std::uint64_t id, const std::string& name, bool master) {
    return KRProfile::initWithProfileData(
        KRDataRow(nlohmann::json{{"profile_id", id}, {"name", name}, {"master", master}}));
}

class KRProfileTableCellTest : public velmora::test::SXScreenTest {};

TEST_F(KRProfileTableCellTest, ARowShowsTheNameTheMasterNoteAndTheActiveStar) {
    const auto api = KRAPI::sharedKRAPI();
    const fnd::ScopeGuard restore([api] { api->setActiveProfile(nullptr); });
    api->setActiveProfile(profileRow(502, "Active elsewhere", false));
    struct Case {
        std::uint64_t id;
        const char* name;
        bool master;
        bool masterNote;
        const char* star;
    };
    const Case cases[] = {
        {501, "Favorites", true, true, KRProfileTableCell::kInactiveStarImage},
        {502, "North Sea Trip", false, false, KRProfileTableCell::kActiveStarImage},
        {503, "Baltic", false, false, KRProfileTableCell::kInactiveStarImage},
    };
    const auto cell = KRProfileTableCell::initWithDataManager(api, nullptr, "profileTableViewCell");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cell->updateProfile(profileRow(c.id, c.name, c.master));
        EXPECT_EQ(cell->nameLabel()->text(), c.name);
        EXPECT_EQ(!cell->masterLabel()->isHidden(), c.masterNote);
        EXPECT_EQ(cell->masterLabel()->text(), "Master Profile");
        EXPECT_EQ(cell->starImageName(), c.star);
    }
    // No list to tell: the detail button does nothing.
    cell->detailDisclosureIndicatorSelected(*cell->detailButton());

    // A missing profile is reported and shows an empty row.
    cell->updateProfile(nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), "");
    EXPECT_TRUE(cell->masterLabel()->isHidden());
    EXPECT_EQ(assertionsFrom("KRProfileTableCell.cpp"), 1u);
}

// However wide the row comes to be (a phone either way up, a tablet either
// way up, beside the advertising column), its detail button stands at its
// right edge and the name and master note reach up to it: a long name cut
// upright shows whole in a wider row.
TEST_F(KRProfileTableCellTest, TheDetailButtonFollowsTheRowsWidthAndTheNameTakesTheRoomBeforeIt) {
    const auto cell = KRProfileTableCell::initWithDataManager(KRAPI::sharedKRAPI(), nullptr, "profileTableViewCell");
    cell->updateProfile(profileRow(503, "Windward beaches of the northern islands", true));
    for (const double width : {1024.0, 768.0, 568.0, 864.0, 320.0, 1024.0}) {
        SCOPED_TRACE(width);
        cell->setFrame({0, 0, width, 80});
        cell->layoutIfNeeded();
        const gfx::Rect button = cell->detailButton()->convertRectToView(cell->detailButton()->bounds(), cell.get());
        EXPECT_DOUBLE_EQ(button.maxX(), width);
        for (const auto& label : {cell->nameLabel(), cell->masterLabel()}) {
            EXPECT_DOUBLE_EQ(label->convertRectToView(label->bounds(), cell.get()).maxX(), button.minX());
        }
        EXPECT_EQ(cell->nameLabel()->isTruncated(), width < 568) << cell->nameLabel()->textRect();
    }
}

} // namespace profile_cell_test
