#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Passkey.h"

namespace passkey_test {

class Guarded : public std::enable_shared_from_this<Guarded> {
public:
    Guarded(fnd::Passkey, int value) : value(value) {}
    int value;
};

// Without a key nothing can be built, so no instance lives on the stack or
// in a plain member where weak_from_this() would find no owner.
static_assert(!std::is_default_constructible_v<fnd::Passkey>);
static_assert(!std::is_constructible_v<Guarded, int>);
static_assert(!std::is_constructible_v<fnd::BlockOperation, std::function<void()>>);
static_assert(!std::is_default_constructible_v<fnd::Timer>);

TEST(PasskeyTest, MakeIsTheOneWayInAndTheOwnerIsAlwaysFound) {
    auto guarded = fnd::make<Guarded>(7);
    EXPECT_EQ(guarded->value, 7);
    EXPECT_EQ(guarded->weak_from_this().lock(), guarded);

    auto operation = fnd::BlockOperation::make([] {});
    EXPECT_EQ(operation->weak_from_this().lock(), operation);
}

} // namespace passkey_test
