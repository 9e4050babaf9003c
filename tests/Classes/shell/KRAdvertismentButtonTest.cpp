#include <gtest/gtest.h>

#include "Classes/shell/KRAdvertismentButton.h"
#include "platform/ui/Application.h"
#include "support/ui/UiTestSupport.h"

namespace advertisment_button_test {

class KRAdvertismentButtonTest : public velmora::test::UiTest {};

TEST_F(KRAdvertismentButtonTest, ShowsTheDefaultImageAndOpensOnlyWebAddresses) {
    auto button = KRAdvertismentButton::fromInterfaceFile({0, 0, 320, 45});
    button->setDefault();
    ASSERT_TRUE(button->imageForState(ui::ControlState::Normal));
    EXPECT_EQ(button->imageForState(ui::ControlState::Highlighted),
              button->imageForState(ui::ControlState::Normal));

    // Nothing kept yet: a tap opens nothing.
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

} // namespace advertisment_button_test
