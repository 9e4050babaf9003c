/*
 * Builds the surroundings for the side menu tests: the menu, the options menu and the map screen,
 * joined in one container inside a window. SetUp makes the two menus and registers them with the
 * application; the test then stores a menu id and calls showContainer, and after that openMenu and
 * select can be used. TearDown takes it apart in the other direction and clears the shared
 * settings.
 */
#include "Classes/shell/SideMenuTestSupport.h"

#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "Classes/shell/SideMenuViewController.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "support/ui/UiTestSupport.h"

namespace velmora::test {

// Cuts the host and port out of the server's address. With "http" as the scheme, "://" is found at
// 4 and the host starts at 7, running to the next slash. Without such a slash the length is so
// large that substr takes all the rest.
void pointPictureServiceAt(standin::Server& server) {
    const std::string base = server.baseAddress();
    const auto hostStart = base.find("://") + 3;
    fnd::AppConfig::setValue("avatar_host",
                             fnd::Value(base.substr(hostStart, base.find('/', hostStart) - hostStart)));
    net::ImageDownloader::shared()->clearMemory();
    net::ImageDownloader::shared()->clearDisk();
}

void SideMenuTest::SetUp() {
    MapScreenTest::SetUp();
    KRAPI::sharedKRAPI()->setAccessLevel(0);
    KRAPI::sharedKRAPI()->removeSettingsKey("primaryActivity");
    options_ = fnd::make<OptionsMenuViewController>();
    app_->setRightOptionsMenuController(options_);
    menu_ = SideMenuViewController::init();
    app_->setLeftSideMenuController(menu_);
}

void SideMenuTest::TearDown() {
    // Work still queued runs while the menus and the container exist, before they are released one
    // after another.
    fnd::MainLoop::main().runPending();
    container_.reset();
    app_->setLeftSideMenuController(nullptr);
    app_->setRightOptionsMenuController(nullptr);
    menu_.reset();
    options_.reset();
    KRAPI::sharedKRAPI()->setAccessLevel(0);
    KRAPI::sharedKRAPI()->removeSettingsKey("primaryActivity");
    KRAPI::sharedKRAPI()->removeSettingsKey("tl_token");
    // The outside hosts some tests point at the stand-in.
    for (const char* key : {"avatar_host", "community_host", "classifieds_host"}) {
        fnd::AppConfig::setValue(key, fnd::Value(""));
    }
    MapScreenTest::TearDown();
}

// The centre screen is chosen by the stored menu id at this moment, so a test has to store the id
// beforehand.
void SideMenuTest::showContainer() {
    auto centre = fnd::make<ui::NavigationController>(SideMenuViewController::getActiveViewController());
    container_ = kit::SideMenuContainer::containerWithCenterViewController(
        centre, fnd::make<ui::NavigationController>(menu_), fnd::make<ui::NavigationController>(options_));
    app_->setContainerViewController(container_);
    window_ = showWindow(container_);
    fnd::MainLoop::main().runPending();
}

// Needs showContainer first, since the container does not exist before it.
void SideMenuTest::openMenu() {
    container_->setMenuState(kit::SideMenuState::LeftMenuOpen);
    advance(1);
}

void SideMenuTest::select(long section, long row) {
    // The arguments change places here: select takes the section first, forRow the row.
    menu_->tableView()->selectRowByUser(ui::IndexPath::forRow(row, section));
    fnd::MainLoop::main().runPending();
    advance(1);
}

std::shared_ptr<ui::ViewController> SideMenuTest::centreScreen() const {
    const auto& stack = container_->centerViewController()->viewControllers();
    return stack.size() == 1 ? stack.front() : nullptr;
}

std::int64_t SideMenuTest::storedMenuId() const {
    return app_->userDefaults()->integerForKey(SideMenuViewController::kActiveMenuIdKey);
}

std::string SideMenuTest::optionsTitle() const {
    return options_->root() ? options_->root()->title() : std::string();
}

} // namespace velmora::test
