/*
 * Tests the side menu as a whole and the home screen reached from it. For the menu, rows are
 * chosen as a user would and the outcome is read from the centre screen, the map's mode, the
 * stored menu id and the container. Other tests cover the save prompt, the badge, the account
 * header, the rendered pixels and an attached search bar. The home screen has its own fixture,
 * which puts it in the centre and records the terms it hands to the wind list. The stored menu id
 * links most of this: it picks the screen at start and is rewritten by navigation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Classes/controls/CustomBadge.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/map/MapScreenTestSupport.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/settings/KRSettingsViewController.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/BrowserViewController.h"
#include "Classes/shell/HomeViewController.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "Classes/shell/SideMenuTestSupport.h"
#include "Classes/shell/SideMenuViewController.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/LocationError.h"
#include "platform/maps/LocationProvider.h"
#include "platform/maps/MapView.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace {

using Menu = SideMenuViewController;

// Gives the menu's tests their own suite name and serves as the base of the home screen's fixture
// further down.
class SideMenuViewControllerTest : public velmora::test::SideMenuTest {};

TEST_F(SideMenuViewControllerTest, MenuIdsFollowTheRowsPositionWithAndWithoutTheCommunityRows) {
    struct Case {
        bool kite;
        long section;
        long row;
        std::int64_t id;
    };
    // The community row takes row 5 of the first section with id 4 and pushes id 7 from row 5 to
    // row 6. In the second section it adds row 1 with id 16. Positions past the last row, and the
    // unknown section 3, give kNoMenuId.
    const Case cases[] = {
        {false, 0, 0, 1},
        {false, 0, 1, 2},
        {false, 0, 2, 8},
        {false, 0, 3, 3},
        {false, 0, 4, 5},
        {false, 0, 5, 7},
        {false, 0, 6, Menu::kNoMenuId},
        {false, 1, 0, 15},
        {false, 1, 1, Menu::kNoMenuId},
        {true, 0, 5, 4},
        {true, 0, 6, 7},
        {true, 1, 1, 16},
        {false, 2, 0, 9},
        {false, 2, 5, 14},
        {false, 2, 6, Menu::kNoMenuId},
        {false, 3, 0, Menu::kNoMenuId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kite " << c.kite << " section " << c.section << " row " << c.row);
        // Both branches write the setting, because it outlasts the pass: a false row after a true
        // one would otherwise still count the community rows.
        if (c.kite) {
            KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("Kite"), "primaryActivity");
        } else {
            KRAPI::sharedKRAPI()->removeSettingsKey("primaryActivity");
        }
        EXPECT_EQ(Menu::getMenuIdByIndexPath(ui::IndexPath::forRow(c.row, c.section)), c.id);
    }
}

// The menu turns with the screen beside it, upside down included, on a
// phone as on a tablet.
TEST_F(SideMenuViewControllerTest, TheMenuTurnsToEveryOrientation) {
    using fnd::InterfaceOrientation;
    for (const auto idiom : {fnd::DeviceIdiom::Phone, fnd::DeviceIdiom::Tablet}) {
        fnd::Device::setIdiom(idiom);
        for (const auto orientation :
             {InterfaceOrientation::Portrait, InterfaceOrientation::PortraitUpsideDown,
              InterfaceOrientation::LandscapeLeft, InterfaceOrientation::LandscapeRight}) {
            SCOPED_TRACE(testing::Message() << "tablet " << (idiom == fnd::DeviceIdiom::Tablet)
                                            << " orientation " << static_cast<int>(orientation));
            EXPECT_TRUE(menu_->allowsRotationTo(orientation));
        }
    }
}

TEST_F(SideMenuViewControllerTest, TheStartScreenFollowsTheStoredMenuId) {
    // An empty class name or mode is not compared. For id 2 the test asks just that there is a
    // screen.
    struct Case {
        std::int64_t id;
        std::string className;
        std::string mode;
    };
    // Ids 0, 6 and 99, and 16 under the settings used here, give the same observation map as id 8,
    // so an id without a screen to show still leads to a usable start.
    const Case cases[] = {
        {0, "MapSearchViewController", "wind_obs"}, {2, "", ""},
        {3, "ListFavoritesViewController", ""},     {6, "MapSearchViewController", "wind_obs"},
        {8, "MapSearchViewController", "wind_obs"}, {9, "MapSearchViewController", "nowcast"},
        {12, "MapSearchViewController", "radar"},   {14, "MapSearchViewController", "sst"},
        {15, "KRSettingsViewController", ""},       {16, "MapSearchViewController", "wind_obs"},
        {4, "BrowserViewController", ""},           {99, "MapSearchViewController", "wind_obs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(c.id));
        // The screen is asked for without a container on show: the stored id and the application
        // are enough to choose it.
        const auto screen = Menu::getActiveViewController();
        ASSERT_TRUE(screen);
        if (!c.className.empty()) {
            EXPECT_EQ(screen->className(), c.className);
        }
        if (!c.mode.empty()) {
            // The mode is read from the fixture's map screen and not from the returned one, which
            // works because the application keeps one map screen and switches its mode.
            EXPECT_EQ(screen_->mode(), c.mode);
        }
    }
}

TEST_F(SideMenuViewControllerTest, ARowMakesItsCentreScreenRecordsItsIdSetsTheOptionsAndClosesTheMenu) {
    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    ASSERT_EQ(centreScreen(), screen_);

    openMenu();
    // Ids in this section start at 9, so row 3 is id 12, the radar. The map screen itself stays
    // the same object and just changes its mode.
    select(Menu::kMoreMapsSection, 3);
    EXPECT_EQ(centreScreen(), screen_);
    EXPECT_EQ(screen_->mode(), "radar");
    EXPECT_EQ(storedMenuId(), 12);
    EXPECT_EQ(optionsTitle(), "Options");
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);

    openMenu();
    select(Menu::kSetupSection, 0);
    ASSERT_TRUE(centreScreen());
    EXPECT_EQ(centreScreen()->className(), "KRSettingsViewController");
    EXPECT_EQ(storedMenuId(), 15);
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);

    // The profile row rebuilds the favourites even while it is current.
    openMenu();
    select(Menu::kMainSection, 3);
    // Holding the pointer keeps the old screen alive, so a new one cannot come to lie at the same
    // address and pass for it in the comparison below.
    const auto favourites = centreScreen();
    ASSERT_TRUE(favourites);
    EXPECT_EQ(favourites->className(), "ListFavoritesViewController");
    EXPECT_EQ(storedMenuId(), 3);
    openMenu();
    select(Menu::kMainSection, 3);
    EXPECT_NE(centreScreen(), favourites);

    // The current place again only closes the menu.
    openMenu();
    select(Menu::kMoreMapsSection, 3);
    // Radar is current from here on. Choosing it a second time must leave this very screen in
    // place.
    const auto map = centreScreen();
    openMenu();
    select(Menu::kMoreMapsSection, 3);
    EXPECT_EQ(centreScreen(), map);
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);
}

TEST_F(SideMenuViewControllerTest, LeavingACustomisedMapOutsideTheMainSectionOffersToSaveItFirst) {
    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    // Gives the name field while the save prompt is up, and null when there is no alert or one
    // with another title.
    const auto promptField = [] {
        const auto alert =
            std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().visibleAlertPanel());
        return alert && alert->title() == "Map Name" ? alert->textFieldAtIndex(0) : nullptr;
    };

    openMenu();
    // This flag makes the next row outside the main section ask first. It is set anew for each
    // part of the test, since an answer or a main-section row clears it.
    menu_->setCustomizeChanged(true);
    select(Menu::kMoreMapsSection, 3);
    const auto discardField = promptField();
    ASSERT_TRUE(discardField);
    // The id is still 8 while the prompt waits: the chosen row takes effect after the answer and
    // not before.
    EXPECT_EQ(storedMenuId(), 8);
    // Button 0 discards the map, and the navigation held back then goes on to the radar, row 3
    // with id 12.
    ui::Application::shared().visibleAlertPanel()->pressButton(0);
    fnd::MainLoop::main().runPending();
    advance(1);
    EXPECT_EQ(screen_->mode(), "radar");
    EXPECT_EQ(storedMenuId(), 12);
    EXPECT_FALSE(menu_->customizeChanged());

    const auto savedBefore = app_->localContainers().size();
    openMenu();
    menu_->setCustomizeChanged(true);
    select(Menu::kSetupSection, 0);
    const auto saveField = promptField();
    ASSERT_TRUE(saveField);
    saveField->setText("Bay");
    // Button 1 saves. The list grows by one and the settings screen chosen before the prompt
    // follows.
    ui::Application::shared().visibleAlertPanel()->pressButton(1);
    fnd::MainLoop::main().runPending();
    advance(1);
    EXPECT_EQ(app_->localContainers().size(), savedBefore + 1);
    ASSERT_TRUE(centreScreen());
    EXPECT_EQ(centreScreen()->className(), "KRSettingsViewController");
    EXPECT_EQ(storedMenuId(), 15);

    // A main-section row forgets the change without asking.
    openMenu();
    menu_->setCustomizeChanged(true);
    // The settings are current at this point, so arriving at id 8 shows that the row did navigate
    // and did not wait for an answer.
    select(Menu::kMainSection, 2);
    EXPECT_FALSE(promptField());
    EXPECT_EQ(storedMenuId(), 8);
}

TEST_F(SideMenuViewControllerTest, TheCommunityRowsOpenTheirPagesWithTheTokenEscapedOnce) {
    // The community rows exist only with this activity, and the row numbers used below count on
    // them.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("Kite"), "primaryActivity");
    // The blank, the ampersand and the equals sign all need escaping. Escaped once the blank is
    // %20; a second round would turn that into %2520 and the page would get another token.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("tok en&x=1"), "tl_token");
    // Both sites are outside ones; the stand-in takes their place.
    std::string host = server().baseAddress();
    // The final slashes go so that the expected addresses below can be put together with a single
    // one.
    while (!host.empty() && host.back() == '/') {
        host.pop_back();
    }
    fnd::AppConfig::setValue("community_host", fnd::Value(host));
    // One host is stored without a final slash and the other with one. The expected addresses have
    // one slash after the host in both cases.
    fnd::AppConfig::setValue("classifieds_host", fnd::Value(host + "/"));
    const std::string communityPage = host + "/en-us/mc-comm-links/index-v-1.aspx";
    const std::string community = communityPage + "?tl_token=tok%20en%26x%3D1";
    const std::string schools = host + "/schools";
    EXPECT_EQ(Menu::communityAddress(), community);
    EXPECT_EQ(Menu::schoolsAddress(), schools);

    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    // The address is what the browser screen loads, outside what it would pass to another program.
    // They differ for the community page, whose loaded address carries the token, and are equal
    // for the schools page.
    struct Case {
        long section;
        long row;
        std::int64_t id;
        std::string address;
        // What goes to the outside browser: never the token.
        std::string outside;
    };
    const Case cases[] = {{Menu::kMainSection, 5, 4, community, communityPage},
                          {Menu::kSetupSection, 1, 16, schools, schools}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        openMenu();
        select(c.section, c.row);
        const auto browser = std::dynamic_pointer_cast<BrowserViewController>(centreScreen());
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->url(), c.address);
        EXPECT_EQ(browser->outsideUrl(), c.outside);
        EXPECT_EQ(storedMenuId(), c.id);
        EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);
    }
}

TEST_F(SideMenuViewControllerTest, AGuestAskingForSeaTemperaturesIsAskedToSignInAndStaysPut) {
    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    std::vector<std::string> messages;
    // A local variable serves as the observer's identity, as its address is all that registering
    // and removing need.
    const int observer = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(
        &observer, "MessageNotification", [&](const fnd::Notification& note) {
            if (note.object.is_string()) {
                messages.push_back(note.object.get<std::string>());
            }
        });
    openMenu();
    // Row 5 of this section is id 14, the sea temperatures. The base fixture set the access level
    // to 0, so the choice is made as a guest.
    select(Menu::kMoreMapsSection, 5);
    // The handler refers to a local list and so is removed before the test can end.
    fnd::NotificationCenter::defaultCenter().removeObserver(&observer);
    EXPECT_EQ(messages, std::vector<std::string>{"SignInRequired"});
    EXPECT_EQ(storedMenuId(), 8);
    EXPECT_EQ(screen_->mode(), "wind_obs");
}

TEST_F(SideMenuViewControllerTest, TheWindListTakesTheTermAndRecordsItsId) {
    // Stays empty until the factory is called with a term, so a missing call and a call without a
    // term both fail the comparison.
    std::optional<std::string> handed;
    Menu::Screens screens;
    screens.lead = [&](const std::optional<std::string>& term) {
        handed = term;
        auto screen = fnd::make<ui::ViewController>();
        screen->setTitle("lead");
        return screen;
    };
    Menu::setScreens(screens);
    showContainer();
    menu_->navigateToTheLead(std::string("37.775,-122.419"));
    advance(1);
    // Taken back before the assertions, since one of them can end the test early and the factory
    // refers to a local variable.
    Menu::setScreens({});
    EXPECT_EQ(handed, std::optional<std::string>("37.775,-122.419"));
    ASSERT_TRUE(centreScreen());
    EXPECT_EQ(centreScreen()->title(), "lead");
    EXPECT_EQ(storedMenuId(), 2);
}

TEST_F(SideMenuViewControllerTest, SavingACustomisedMapKeepsWhereTheMapStandsAtThatMoment) {
    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    ASSERT_TRUE(screen_->map());
    // Moves the map after it is on show, so that the place saved later cannot be the one it was
    // loaded with.
    screen_->map()->setCenterCoordinate({36.0143, -5.6044}, 10.0, false);
    fnd::MainLoop::main().runPending();

    const auto savedBefore = app_->localContainers().size();
    openMenu();
    menu_->setCustomizeChanged(true);
    // Row 0 leads to nowcast on the same map screen. The place must be saved as it stands before
    // that change of mode.
    select(Menu::kMoreMapsSection, 0);
    // Types the name into the alert's field and presses button 1, the one that saves.
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(1, {"Strait"}));
    fnd::MainLoop::main().runPending();
    advance(1);
    ASSERT_EQ(app_->localContainers().size(), savedBefore + 1);
    const auto saved = app_->localContainers().back();
    ASSERT_TRUE(saved && saved->options());
    EXPECT_NEAR(saved->options()->lat(), 36.0143, 1e-3);
    EXPECT_NEAR(saved->options()->lon(), -5.6044, 1e-3);
    EXPECT_EQ(saved->options()->zoom(), 11) << "the screen's level, as the map's own star saves it";
    // The navigation that had to wait for the prompt is carried out after the save.
    EXPECT_EQ(screen_->mode(), "nowcast");
}

TEST_F(SideMenuViewControllerTest, TheProfileRowsBadgeCountsTheProfileMenusEntries) {
    showContainer();
    // Despite its name, containerCount gives the badge view and not a number.
    const auto& badge = menu_->containerCount();
    ASSERT_TRUE(badge && badge->textLabel());
    EXPECT_TRUE(badge->backgroundColor().isPattern()) << "headerGradient";
    EXPECT_EQ(badge->textLabel()->font().name(), "ProximaNova-Bold");
    EXPECT_EQ(badge->textLabel()->font().pointSize(), 14);
    EXPECT_TRUE(badge->isBadgeHidden());

    const auto profileRow = ui::IndexPath::forRow(3, Menu::kMainSection);
    // Reloads the table before reading, because the changed counts reach the badge when the row is
    // built again. It also checks that the row carries this same badge and not a copy.
    const auto badgeText = [&] {
        menu_->tableView()->reloadData();
        menu_->tableView()->layoutIfNeeded();
        const auto cell = menu_->tableView()->cellForRowAtIndexPath(profileRow);
        EXPECT_TRUE(cell && cell->accessoryView() == badge);
        return badge->textLabel()->text();
    };
    EXPECT_EQ(badgeText(), "2") << "a guest without saved maps";
    // A guest's count is two fixed entries plus the saved maps: 2 + 0 before this loop and 2 + 3 =
    // 5 after it.
    for (int i = 0; i < 3; ++i) {
        app_->saveActiveMapContainer("Map " + std::to_string(i), true);
        fnd::MainLoop::main().runPending();
    }
    ASSERT_EQ(app_->localContainers().size(), 3u);
    EXPECT_EQ(badgeText(), "5") << "a guest with three saved maps";

    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("tester"), "credentials_username");
    KRAPI::sharedKRAPI()->setAccessLevel(1);
    // Signed in, the number comes from this stored count and the three local maps no longer
    // matter. A count of 0 shows the two fixed entries, while 7 is shown as it is with nothing
    // added.
    app_->userDefaults()->setObject("active_profile_object_count", fnd::Value(0));
    EXPECT_EQ(badgeText(), "2") << "signed in, no stored count";
    app_->userDefaults()->setObject("active_profile_object_count", fnd::Value(7));
    EXPECT_EQ(badgeText(), "7");

    // A direct call changes the text at once, without a reload of the table, and must leave the
    // background pattern in place.
    menu_->updateContainerCountBadge(4);
    EXPECT_EQ(badge->textLabel()->text(), "4");
    EXPECT_TRUE(badge->backgroundColor().isPattern());
}

TEST_F(SideMenuViewControllerTest, AfterATokenCheckTheHeaderShowsTheAccountAndItsPicture) {
    // The picture service is an outside one; here the stand-in answers its path.
    const std::string email = "rider@example.com";
    // A picture of one plain colour can be told from the placeholder by a single pixel.
    const auto picture = gfx::Image::filled({80, 80}, gfx::Color::greenColor());
    std::size_t pictureRequests = 0;
    server().setRoute("/avatar/" + Menu::md5(email),
                      [&pictureRequests, png = picture->pngData()](const standin::Request& request) {
                          ++pictureRequests;
                          standin::Reply reply;
                          // The picture is given out only for s=80 and d=404. Any other query gets
                          // a 400, and the wait for the picture below would fail.
                          reply.status =
                              request.queryValue("s") == "80" && request.queryValue("d") == "404" ? 200 : 400;
                          reply.body = png;
                          reply.contentType = "image/png";
                          return reply;
                      });
    velmora::test::pointPictureServiceAt(server());

    showContainer();
    // Remembered so that the wait below can tell the downloaded picture from the one shown to a
    // guest.
    const auto placeholder = menu_->userImage()->image();
    EXPECT_FALSE(menu_->signInButton()->isHidden());

    const std::string token = standin_->session().issueToken();
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(token), "tl_token");
    ASSERT_TRUE(standin_->session().signIn(token, email));
    // The menu checks a stored token each time it is about to appear.
    menu_->reloadMenuData();
    // The name comes from the token check and the picture from a separate request after it, so the
    // loop is pumped until both are there.
    const bool shown = fnd::MainLoop::main().pumpUntil([&] {
        const auto image = menu_->userImage()->image();
        return menu_->userName()->text() == email && image && image != placeholder;
    });
    ASSERT_TRUE(shown) << menu_->userName()->text();
    EXPECT_TRUE(menu_->signInButton()->isHidden());
    EXPECT_TRUE(menu_->signUpButton()->isHidden());
    // A single request shows that updating the header during the sign-in does not fetch the same
    // picture twice.
    EXPECT_EQ(pictureRequests, 1u);
    // The point 40, 40 is the middle of the 80 by 80 picture.
    EXPECT_TRUE(velmora::test::pixelIs(*menu_->userImage()->image(), 40, 40, gfx::Color::greenColor()));

    // Signing out in between: the guest's placeholder comes back.
    KRAPI::sharedKRAPI()->setAccessLevel(0);
    menu_->updateUserInfo();
    EXPECT_FALSE(menu_->signInButton()->isHidden());
    EXPECT_EQ(menu_->userName()->text(), "");
}

TEST_F(SideMenuViewControllerTest, TheOpenMenuRendersItsHeaderAndHighlightsTheCurrentPlace) {
    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    openMenu();
    // Queued work and layout are finished first, so that the frames used for the probes are the
    // ones that get drawn.
    fnd::MainLoop::main().runPending();
    window_->layoutIfNeeded();
    const ui::Driver driver(window_);
    EXPECT_TRUE(driver.isVisible(*menu_->signInButton()));
    EXPECT_TRUE(driver.isVisible(*menu_->signUpButton()));
    EXPECT_TRUE(driver.isVisible(*menu_->gearButton()));

    // Rendered at scale 1, one point of the window is one pixel of the image, and view frames can
    // be used as pixel positions.
    const auto image = ui::Renderer(1).render(*window_);
    ASSERT_TRUE(image);
    // The picture is written out and named in the test's report, so that a failed probe can be
    // looked at.
    const std::filesystem::path png = std::filesystem::path(testing::TempDir()) / "side-menu-rows.png";
    image->writePng(png);
    RecordProperty("screenshot", png.string());

    // A pixel of a row's background, clear of its icon and text, against the
    // pattern it is painted with at the same place within the row.
    const auto rowProbe = [&](long section, long row, const char* patternName) {
        const auto cell = menu_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section));
        // A failed assertion leaves just this lambda. The test goes on with the probes after it.
        ASSERT_TRUE(cell);
        // Converting to a null view gives the position in the window, which is what the rendered
        // image shows.
        const gfx::Rect frame = cell->convertRectToView(cell->bounds(), nullptr);
        const auto pattern = gfx::Image::named(patternName);
        ASSERT_TRUE(pattern);
        // Three heights follow the gradient down the row, so that the plain and the selected
        // pattern are not told apart by one shade alone.
        for (const double dy : {5.0, 20.0, 34.0}) {
            const int x = static_cast<int>(frame.minX()) + 230;
            const int y = static_cast<int>(frame.minY() + dy);
            // The pattern is read in its own pixels and repeats. At scale 2 a dy of 20 is pixel
            // row 40, taken modulo the pattern's height; the column is 230 * 2 = 460 modulo its
            // width.
            const double scale = pattern->scale();
            const gfx::Color expected =
                pattern->colorAtPixel(static_cast<int>(230 * scale) % pattern->pixelWidth(),
                                      static_cast<int>(dy * scale) % pattern->pixelHeight());
            SCOPED_TRACE(testing::Message() << patternName << " row " << row << " dy " << dy);
            EXPECT_TRUE(velmora::test::pixelIs(*image, x, y, expected, 8))
                << velmora::test::describePixel(*image, x, y);
        }
    };
    // The stored id 8 belongs to row 2 of the main section, so this row alone has the selected
    // pattern among the three probed.
    rowProbe(Menu::kMainSection, 2, "navSelectedGradient");
    rowProbe(Menu::kMainSection, 1, "navGradient");
    rowProbe(Menu::kMoreMapsSection, 0, "navGradient");

    // The guest's placeholder picture at the left of the header, and the
    // gear at its right.
    const auto imageProbe = [&](const std::shared_ptr<ui::View>& view,
                                const std::shared_ptr<gfx::Image>& drawn, gfx::Point inside) {
        ASSERT_TRUE(drawn);
        const gfx::Rect frame = view->convertRectToView(view->bounds(), nullptr);
        const int x = static_cast<int>(frame.minX() + inside.x);
        const int y = static_cast<int>(frame.minY() + inside.y);
        // The same inner point is looked up in the source image, which holds as long as the image
        // is drawn at its own size from the view's top left corner.
        const gfx::Color expected = drawn->colorAtPixel(static_cast<int>(inside.x * drawn->scale()),
                                                        static_cast<int>(inside.y * drawn->scale()));
        EXPECT_TRUE(velmora::test::pixelIs(*image, x, y, expected, 8))
            << velmora::test::describePixel(*image, x, y);
    };
    imageProbe(menu_->userImage(), gfx::Image::named("user-selected"), {3, 3});
    imageProbe(menu_->userImage(), gfx::Image::named("user-selected"), {15, 9});
    const auto gear = gfx::Image::named("gear-selected");
    ASSERT_TRUE(gear);
    imageProbe(menu_->gearButton(), gear, {gear->size().width / 2 + 6, gear->size().height / 2});
}

// A search bar attached to the open menu, as an interface file would place
// it: editing widens the menu and holds it still; the search key, the cancel
// button and the choice of a row put the keyboard away.
TEST_F(SideMenuViewControllerTest, AnAttachedSearchBarWidensTheMenuAndHoldsItStillWhileEdited) {
    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    openMenu();
    const auto bar = fnd::make<ui::SearchBar>(gfx::Rect{0, 0, menu_->view()->bounds().width(), 44});
    menu_->view()->addSubview(bar);
    // Setting the bar also makes the menu its delegate, and through that the menu learns when
    // editing starts and ends.
    menu_->setSearchBar(bar);
    ASSERT_EQ(bar->delegate(), menu_);
    window_->layoutIfNeeded();
    ui::Driver driver(window_);
    ASSERT_DOUBLE_EQ(container_->leftMenuWidth(), Menu::kMenuWidth);

    // Checks the five things that must change together: editing, the keyboard, the menu's width,
    // the cancel button and the pan mode. While editing, panning is off, so a drag cannot move the
    // menu.
    const auto expectEditing = [&](bool editing) {
        EXPECT_EQ(bar->isEditing(), editing);
        EXPECT_EQ(ui::Keyboard::isVisible(), editing);
        EXPECT_DOUBLE_EQ(container_->leftMenuWidth(), editing ? Menu::kSearchingMenuWidth : Menu::kMenuWidth);
        EXPECT_EQ(bar->showsCancelButton(), editing);
        EXPECT_EQ(container_->panMode(),
                  editing ? kit::SideMenuPanMode::None : kit::SideMenuPanMode::Default);
    };
    // Three ways to end the editing, each expected to restore the same state. The row has to stay
    // last, because choosing it closes the menu while the others need the bar on screen.
    const std::function<void()> endings[] = {
        [&] { ASSERT_TRUE(driver.pressReturn()); },
        [&] { ASSERT_TRUE(driver.tapText("Cancel")); },
        [&] { select(Menu::kMainSection, 2); },
    };
    const char* names[] = {"search key", "cancel button", "a row"};
    for (size_t i = 0; i < std::size(endings); ++i) {
        SCOPED_TRACE(names[i]);
        // Earlier animations are forgotten, so a record found after the tap belongs to the
        // widening.
        ui::Animator::shared().clearRecords();
        ASSERT_TRUE(driver.tap(bar->textField()));
        expectEditing(true);
        EXPECT_FALSE(ui::Animator::shared().records().empty()) << "the menu widens inside an animation";
        // Lets the widening run to its end before the editing is ended again.
        advance(1);
        endings[i]();
        expectEditing(false);
    }

    // A bar put in its place no longer answers to the menu.
    menu_->setSearchBar(fnd::make<ui::SearchBar>());
    // The old bar may live on in the view tree, so its delegate has to be cleared when another bar
    // takes its place.
    EXPECT_EQ(bar->delegate(), nullptr);
}

// The home screen as the centre screen, with the wind list recording the
// term it is handed.
class HomeViewControllerTest : public SideMenuViewControllerTest {
protected:
    void SetUp() override {
        SideMenuViewControllerTest::SetUp();
        // The location provider is shared by the whole process; a fix or request from an earlier
        // test must not reach this one.
        maps::LocationProvider::shared().reset();
        Menu::Screens screens;
        // Records each term and returns an empty screen. A call without a term is written as
        // "(none)", which keeps it apart from an empty term and from no call.
        screens.lead = [this](const std::optional<std::string>& term) {
            terms_.push_back(term.value_or("(none)"));
            return fnd::make<ui::ViewController>();
        };
        Menu::setScreens(screens);
        // Id 1 is the home screen. It has to be stored before showContainer, which then puts that
        // screen in the centre.
        app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(1));
        kit::Analytics::shared().resetForTests();
        // The tracker also has to be in place before showContainer, as the screen is counted when
        // it appears.
        app_->setTracker(kit::Analytics::shared().trackerWithTrackingId("VM-000000-1"));
        showContainer();
        home_ = std::dynamic_pointer_cast<HomeViewController>(centreScreen());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use home_
        // without checking it.
        ASSERT_TRUE(home_);
    }
    void TearDown() override {
        home_.reset();
        app_->setTracker(nullptr);
        kit::Analytics::shared().resetForTests();
        // The factory refers to this fixture and is stored statically, so it has to go before the
        // fixture does.
        Menu::setScreens({});
        maps::LocationProvider::shared().reset();
        SideMenuViewControllerTest::TearDown();
    }
    // Gives an empty string when no alert is on show.
    std::string visibleAlertMessage() const {
        const auto alert =
            std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().visibleAlertPanel());
        return alert ? alert->message() : std::string();
    }
    // Closes with button 0 and without animation, then runs what the closing queued, so the next
    // check starts with no panel.
    void dismissAlert() {
        if (const auto panel = ui::Application::shared().visibleAlertPanel()) {
            panel->dismissWithClickedButtonIndex(0, false);
        }
        fnd::MainLoop::main().runPending();
    }

    std::shared_ptr<HomeViewController> home_;
    std::vector<std::string> terms_;
};

TEST_F(HomeViewControllerTest, GoRefusesThePlaceholderAndShortTermsAndHandsOnTheRest) {
    EXPECT_EQ(home_->searchText()->text(), HomeViewController::getPlaceholderText());
    struct Case {
        std::string text;
        bool refused;
    };
    // The limit counts letters and not bytes. Two umlauts are 4 bytes and the two Chinese
    // characters are 6, yet both are refused, while three umlauts pass. The placeholder is long
    // enough but is no term, so it is refused as well.
    const Case cases[] = {{HomeViewController::getPlaceholderText(), true},
                          {"", true},
                          {"ab", true},
                          // Two letters, however many bytes they take.
                          {"\u00e4\u00f6", true},
                          {"\u6771\u4eac", true},
                          {"abc", false},
                          {"\u00e4\u00f6\u00fc", false},
                          {"37.775,-122.419", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        terms_.clear();
        home_->searchText()->setText(c.text);
        // The first accepted term takes the home screen out of the centre. The fixture's pointer
        // keeps it alive, so its button still works for the rows that follow.
        home_->goButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        fnd::MainLoop::main().runPending();
        if (c.refused) {
            EXPECT_TRUE(terms_.empty());
            EXPECT_EQ(visibleAlertMessage(), "Please provide at least three characters for a search.");
            // Left on show, this alert would still be the visible one in the next pass and could
            // be taken for that pass's own.
            dismissAlert();
        } else {
            EXPECT_EQ(terms_, std::vector<std::string>{c.text});
            EXPECT_EQ(storedMenuId(), 2);
        }
    }
}

TEST_F(HomeViewControllerTest, EditingClearsAndRestoresThePlaceholder) {
    auto& field = *home_->searchText();
    // The delegate methods are called directly, without a keyboard. Returning true lets editing
    // begin, and the placeholder is taken out because it is ordinary text in the field.
    EXPECT_TRUE(home_->textFieldShouldBeginEditing(field));
    EXPECT_EQ(field.text(), "");
    // The field is empty when editing ends, so the placeholder comes back.
    home_->textFieldDidEndEditing(field);
    EXPECT_EQ(field.text(), HomeViewController::getPlaceholderText());
    field.setText("");
    // The result is false with an empty field and with a term alike, so whether a search started
    // is seen from terms_ and not from the return value.
    EXPECT_FALSE(home_->textFieldShouldReturn(field));
    EXPECT_TRUE(terms_.empty());
    field.setText("Tarifa");
    EXPECT_FALSE(home_->textFieldShouldReturn(field));
    EXPECT_EQ(terms_, std::vector<std::string>{"Tarifa"});
}

// Opened one way and turned the other, the screen is laid out for the
// window as it is held now: the rows span it with their margins, and the
// background covers the screen and no more.
TEST_F(HomeViewControllerTest, EachTurnLaysTheRowsAndBackgroundOutForTheWindow) {
    auto& application = ui::Application::shared();
    // Landscape comes before and after portrait, so the screen is turned both ways and sizes kept
    // from the earlier layout would show.
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait,
          fnd::InterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(application.rotateTo(orientation));
        window_->layoutIfNeeded();
        const auto root = home_->view();
        const gfx::Rect screen = root->convertRectToView(root->bounds(), nullptr);
        // Asserted first, since the row margins below are measured from this rectangle and would
        // mean little if it did not reach the window's edge.
        ASSERT_EQ(screen.maxX(), window_->bounds().maxX());
        // The background is the screen's lowest view.
        const auto background = root->subviews().front();
        EXPECT_EQ(background->convertRectToView(background->bounds(), nullptr), screen);
        for (const std::shared_ptr<ui::View>& row :
             {std::shared_ptr<ui::View>(home_->searchText()), std::shared_ptr<ui::View>(home_->goButton()),
              std::shared_ptr<ui::View>(home_->locationButton())}) {
            const gfx::Rect rect = row->convertRectToView(row->bounds(), nullptr);
            // The margin is 10 on both sides: on a screen from 0 to 320 a row runs from 10 to 310.
            EXPECT_EQ(rect.minX(), screen.minX() + 10) << row->description();
            EXPECT_EQ(rect.maxX(), screen.maxX() - 10) << row->description();
        }
        // What lies below a short screen's edge is scrolled to.
        EXPECT_GE(home_->scrollView()->contentSize().height,
                  home_->locationButton()
                      ->convertRectToView(home_->locationButton()->bounds(), home_->scrollView().get())
                      .maxY());
    }
}

TEST_F(HomeViewControllerTest, TheScreenRendersTheFieldGoAndTheLocationButton) {
    window_->layoutIfNeeded();
    const ui::Driver driver(window_);
    EXPECT_TRUE(driver.isVisible(*home_->searchText()));
    EXPECT_EQ(home_->goButton()->titleLabel()->text(), "GO");
    EXPECT_EQ(home_->locationButton()->titleLabel()->text(), "Use my location");

    // Scale 1 again makes a point in the window a pixel in the image, as the positions below need.
    const auto image = ui::Renderer(1).render(*window_);
    ASSERT_TRUE(image);
    const std::filesystem::path png = std::filesystem::path(testing::TempDir()) / "home-screen.png";
    image->writePng(png);
    RecordProperty("screenshot", png.string());
    struct Probe {
        const char* what;
        std::shared_ptr<ui::View> view;
        gfx::Color color;
    };
    const Probe probes[] = {
        {"GO", home_->goButton(), gfx::Color::withRGB255(55, 216, 108)},
        {"Use my location", home_->locationButton(), gfx::Color::withRGB255(247, 228, 22)},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        // Near the left end, clear of the title and the image.
        const gfx::Rect frame = p.view->convertRectToView(p.view->bounds(), nullptr);
        // Eight points in from the left edge and halfway down lies plain button colour, so the
        // text does not disturb the comparison.
        const int x = static_cast<int>(frame.minX() + 8);
        const int y = static_cast<int>(frame.center().y);
        EXPECT_TRUE(velmora::test::pixelIs(*image, x, y, p.color, 4))
            << velmora::test::describePixel(*image, x, y);
    }
}

TEST_F(HomeViewControllerTest, TheScreenIsCountedAsTheSearchScreen) {
    std::vector<std::string> views;
    // The hits were queued while SetUp showed the screen. Hits of other kinds are passed over, and
    // the one entry expected means that the screen was counted once.
    for (const auto& hit : kit::Analytics::shared().pendingHits()) {
        if (hit.type == kit::AnalyticsHitType::ScreenView) {
            views.push_back(hit.screenName);
        }
    }
    EXPECT_EQ(views, std::vector<std::string>{"/velmora/lead_search"});
    EXPECT_EQ(home_->title(), "Search");
}

TEST_F(HomeViewControllerTest, TypingMakesRoomForTheKeyboardAndReturnSearches) {
    ui::Driver driver(window_);
    // A tap through the driver starts real editing with a keyboard, unlike the direct delegate
    // calls in the test above.
    ASSERT_TRUE(driver.tap(home_->searchText()));
    fnd::MainLoop::main().runPending();
    ASSERT_TRUE(ui::Keyboard::isVisible());
    EXPECT_EQ(home_->searchText()->text(), "") << "the placeholder text goes when editing starts";
    // The inset equals the keyboard's height, so that what the keyboard covers can be scrolled
    // into view.
    EXPECT_EQ(home_->scrollView()->contentInset().bottom, ui::Keyboard::frame().height());

    // The placeholder went when editing began, so the field is empty here. Return must neither
    // search nor put the keyboard away.
    ASSERT_TRUE(driver.pressReturn());
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(terms_.empty()) << "return in an empty field does nothing";
    EXPECT_TRUE(ui::Keyboard::isVisible());

    ASSERT_TRUE(driver.typeText("Tarifa"));
    ASSERT_TRUE(driver.pressReturn());
    fnd::MainLoop::main().runPending();
    // Gives the keyboard time to leave before its visibility and the inset are read.
    advance(1);
    EXPECT_FALSE(ui::Keyboard::isVisible());
    EXPECT_EQ(home_->scrollView()->contentInset().bottom, 0);
    EXPECT_EQ(terms_, std::vector<std::string>{"Tarifa"});
    EXPECT_EQ(storedMenuId(), 2);
}

TEST_F(HomeViewControllerTest, UseMyLocationSearchesTheFirstFixOrReportsNone) {
    home_->locationButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The fix is written with three decimals: 37.77493 becomes 37.775 and -122.41942 becomes
    // -122.419, joined by a comma into one term.
    maps::LocationProvider::shared().deliverLocation({{37.77493, -122.41942}, 0, 5});
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(terms_, std::vector<std::string>{"37.775,-122.419"});

    // A later fix does not search again.
    maps::LocationProvider::shared().deliverLocation({{1, 1}, 0, 5});
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(terms_.size(), 1u);
}

TEST_F(HomeViewControllerTest, UseMyLocationWithoutAFixShowsTheLocationAlert) {
    home_->locationButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    maps::LocationError error;
    error.code = maps::LocationError::LocationUnknown;
    // The provider answers the request with a failure in place of a fix. The screen must then show
    // the alert and start no search.
    maps::LocationProvider::shared().deliverFailure(error);
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(terms_.empty());
    EXPECT_EQ(visibleAlertMessage(), "Location service is unable to determine location.");
    // The panel belongs to the shared application and would otherwise still be up when the next
    // test begins.
    dismissAlert();
}

} // namespace
