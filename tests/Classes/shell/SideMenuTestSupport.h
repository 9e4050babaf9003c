#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/map/MapScreenTestSupport.h"
#include "platform/ui/IndexPath.h"

namespace kit {
class SideMenuContainer;
}
namespace ui {
class ViewController;
}
class OptionsMenuViewController;
class SideMenuViewController;

namespace standin {
class Server;
}

namespace velmora::test {

// The picture service is an outside one: points it at the stand-in, with
// the picture caches emptied.
void pointPictureServiceAt(standin::Server& server);

// The menu, the map and the options menu in a side-menu container in a
// window, as the application sets them up at launch.
class SideMenuTest : public MapScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void showContainer();
    void openMenu();
    // Chooses the row as the user's tap does and lets the menu close.
    void select(long section, long row);
    // The only screen of the centre stack; none when it holds more or none.
    std::shared_ptr<ui::ViewController> centreScreen() const;
    std::int64_t storedMenuId() const;
    std::string optionsTitle() const;

    std::shared_ptr<OptionsMenuViewController> options_;
    std::shared_ptr<SideMenuViewController> menu_;
    std::shared_ptr<kit::SideMenuContainer> container_;
};

} // namespace velmora::test
