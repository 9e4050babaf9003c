/*
 * Checks how a notification center chooses observers and calls them. An observer is identified by
 * an address, which is why plain local integers serve as observers here, and a registration can
 * narrow what it receives by name and by sender. Posting calls the matching callbacks one after
 * another on the posting thread, in registration order. Most tests let recorder() append to a
 * shared list and then compare that list, so both the choice and the order of deliveries are
 * checked.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/LogCapture.h"

using fnd::Notification;
using fnd::NotificationCenter;
using fnd::Value;

namespace {

struct SideMenu {
    virtual ~SideMenu() = default;
    int id = 0;
};
struct Container {
    int padding = 0;
};
// Both bases hold data, so they lie at different addresses within one object. The sender test
// needs this to tell identity of the object from equality of pointers.
struct SideMenuContainer : Container, SideMenu {};

class NotificationCenterTest : public testing::Test {
protected:
    NotificationCenter center;
    std::vector<std::string> heard;

    // Returns a callback that appends "label:name:object" to heard; a notification posted without
    // an object reads "(null)". The callback keeps a pointer to the fixture, so it must not be
    // called after the fixture is gone.
    NotificationCenter::Callback recorder(std::string label) {
        return [this, label](const Notification& notification) {
            heard.push_back(label + ":" + notification.name + ":" + fnd::description(notification.object));
        };
    }
};

TEST_F(NotificationCenterTest, DeliversMatchingNamesInRegistrationOrder) {
    int a = 0, b = 0, c = 0;
    center.addObserver(&a, "ActionSheetNotification", recorder("a"));
    // An empty name registers for every notification, so b also hears OptionsMenuNotification,
    // which a and c do not.
    center.addObserver(&b, "", recorder("b"));
    center.addObserver(&c, "ActionSheetNotification", recorder("c"));

    center.post("ActionSheetNotification", Value("RefreshProfile"));
    center.post("OptionsMenuNotification", Value::array({1, 2}));

    EXPECT_EQ(heard, (std::vector<std::string>{"a:ActionSheetNotification:RefreshProfile",
                                               "b:ActionSheetNotification:RefreshProfile",
                                               "c:ActionSheetNotification:RefreshProfile",
                                               "b:OptionsMenuNotification:[1,2]"}));
}

TEST_F(NotificationCenterTest, CarriesUserInfo) {
    Value received;
    int observer = 0;
    center.addObserver(&observer, "SideMenuEvent",
                       [&](const Notification& notification) { received = notification.userInfo; });
    center.post("SideMenuEvent", nullptr, Value{{"eventType", 2}});
    EXPECT_EQ(received, (Value{{"eventType", 2}}));
}

TEST_F(NotificationCenterTest, SenderFilterMatchesObjectIdentity) {
    auto menu = std::make_shared<SideMenuContainer>();
    auto other = std::make_shared<SideMenuContainer>();
    int observer = 0;
    std::vector<const void*> senders;
    center.addObserver(
        &observer, "MenuClosed",
        [&](const Notification& notification) { senders.push_back(notification.sender.get()); },
        std::shared_ptr<SideMenu>(menu));

    // Neither a different object of the same type nor a post without a sender passes the filter.
    center.postFromSender("MenuClosed", other);
    center.post("MenuClosed");
    EXPECT_TRUE(senders.empty());

    // Posted through another base (another address): still the same object.
    {
        const auto asContainer = std::static_pointer_cast<Container>(menu);
        center.postFromSender("MenuClosed", asContainer);
        // The callback receives the pointer as the poster gave it, here the Container address, not
        // the SideMenu address used to register.
        EXPECT_EQ(senders, std::vector<const void*>{asContainer.get()});
    }

    // Once the sender has gone, nothing matches the registration any more.
    senders.clear();
    // The block above has already released asContainer, so this drops the last reference the test
    // holds. The filter must then match nothing, rather than turn into a registration without a
    // sender.
    menu.reset();
    center.postFromSender("MenuClosed", other);
    center.post("MenuClosed");
    EXPECT_TRUE(senders.empty());
}

TEST_F(NotificationCenterTest, RemovesByObserverAndByName) {
    int a = 0, b = 0;
    center.addObserver(&a, "One", recorder("a"));
    center.addObserver(&a, "Two", recorder("a"));
    center.addObserver(&b, "One", recorder("b"));

    // Removes only the registration for "One"; a still hears "Two" until the call without a name
    // drops the rest.
    center.removeObserver(&a, "One");
    center.post("One");
    center.post("Two");
    center.removeObserver(&a);
    center.post("Two");

    EXPECT_EQ(heard, (std::vector<std::string>{"b:One:(null)", "a:Two:(null)"}));
}

TEST_F(NotificationCenterTest, ChangesDuringDeliveryTakeEffectSafely) {
    int first = 0, second = 0, third = 0, late = 0;
    center.addObserver(&first, "Event", [&](const Notification& notification) {
        heard.push_back("first");
        center.removeObserver(&first);  // itself, while running
        center.removeObserver(&second); // a later one, not yet called
        // An observer added during delivery is not called for the notification in progress. It
        // joins at the end of the list, so the next post reaches it after third.
        center.addObserver(&late, "Event", recorder("late"));
        (void)notification;
    });
    center.addObserver(&second, "Event", recorder("second"));
    center.addObserver(&third, "Event", [&](const Notification&) {
        heard.push_back("third");
        // Posting from within a callback delivers at once: "nested" is recorded before the outer
        // post returns.
        center.post("Nested");
    });
    center.addObserver(&third, "Nested", recorder("nested"));

    center.post("Event");
    // second is missing because first removed it before its turn came, even though it was
    // registered when the post began.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third", "nested:Nested:(null)"}));

    heard.clear();
    center.post("Event");
    // first removed itself during the earlier post, so only third, its nested post and late
    // remain.
    EXPECT_EQ(heard, (std::vector<std::string>{"third", "nested:Nested:(null)", "late:Event:(null)"}));
}

TEST_F(NotificationCenterTest, ThrowingObserverDoesNotStopDelivery) {
    int a = 0, b = 0;
    center.addObserver(&a, "Event", [](const Notification&) { throw std::runtime_error("observer broke"); });
    center.addObserver(&b, "Event", recorder("b"));
    // Capturing starts just before the post, so the single expected line is the report of the
    // exception.
    velmora::test::LogCapture logCapture;
    EXPECT_NO_THROW(center.post("Event"));
    const auto lines = logCapture.lines();
    EXPECT_EQ(heard, std::vector<std::string>{"b:Event:(null)"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("observer broke"), std::string::npos);
}

TEST_F(NotificationCenterTest, DeliversOnThePostingThread) {
    int observer = 0;
    std::thread::id deliveredOn;
    center.addObserver(&observer, "Event",
                       [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id posterId;
    std::thread poster([&] {
        posterId = std::this_thread::get_id();
        center.post("Event");
    });
    // Joining makes both ids, written on the other thread, readable here without a lock.
    poster.join();
    EXPECT_EQ(deliveredOn, posterId);
}

} // namespace
