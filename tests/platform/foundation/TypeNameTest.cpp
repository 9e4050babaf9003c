/*
 * Checks that a type_info is turned into the qualified name a programmer would write.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/foundation/TypeName.h"

namespace type_name_test {

struct Annotation {
    // The virtual function makes the type polymorphic, so typeid on a base reference reports the
    // object's own type, PinAnnotation, not Annotation.
    virtual ~Annotation() = default;
};
struct PinAnnotation : Annotation {};

TEST(TypeNameTest, ReadsTheTypeAsWrittenThroughABase) {
    const PinAnnotation pin;
    const Annotation& base = pin;
    EXPECT_EQ(fnd::typeName(typeid(base)), "type_name_test::PinAnnotation");
    EXPECT_EQ(fnd::typeName(typeid(std::out_of_range)), "std::out_of_range");
    EXPECT_EQ(fnd::typeName(typeid(int)), "int");
}

} // namespace type_name_test
