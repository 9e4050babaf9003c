/*
 * Checks the form model by itself, with no screen or window. A fixture builds one root with two
 * keyed sections and six elements, and the tests reach them through key lookups or row positions.
 * Hiding changes which rows are counted but not what a key lookup finds, so the tests compare
 * those two views of one tree. The rest covers the values read back by key, the range a choice's
 * selection must stay in, and how an element or section changes owner when it is added elsewhere.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Passkey.h"
#include "platform/kit/ButtonElement.h"
#include "platform/kit/EntryElement.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/LabelElement.h"
#include "platform/kit/RadioElement.h"
#include "platform/kit/SegmentedElement.h"
#include "platform/kit/SliderElement.h"
#include "platform/kit/SwitchElement.h"
#include "platform/kit/TextElement.h"

namespace form_root_test {

// Returns the same pointer with its concrete type, so an element can be made, keyed and added in
// one expression.
template <class E> std::shared_ptr<E> keyed(std::shared_ptr<E> element, const std::string& key) {
    element->setKey(key);
    return element;
}

// Each test gets a freshly built form, so hiding, moving or changing elements in one test does not
// reach the next.
class FormRootTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = fnd::make<kit::FormRoot>("Settings", true);
        first_ = fnd::make<kit::FormSection>("Layers");
        first_->setKey("layers");
        second_ = fnd::make<kit::FormSection>();
        second_->setKey("contact");
        root_->addSection(first_);
        root_->addSection(second_);
        first_->addElement(keyed(fnd::make<kit::SwitchElement>("Radar", true), "radar"));
        first_->addElement(keyed(fnd::make<kit::SliderElement>(0.25, 0, 1, "Opacity"), "opacity"));
        first_->addElement(keyed(
            fnd::make<kit::RadioElement>(std::vector<std::string>{"Street", "Satellite"}, 1, "Map"), "map"));
        second_->addElement(keyed(fnd::make<kit::EntryElement>("Email", "Enter Email Address"), "email"));
        second_->addElement(keyed(fnd::make<kit::ButtonElement>("Submit"), "submit"));
        // This element gets no key, so it can be reached by position but plays no part in the key
        // lookups below.
        second_->addElement(fnd::make<kit::TextElement>("Read me"));
    }

    std::shared_ptr<kit::FormRoot> root_;
    std::shared_ptr<kit::FormSection> first_;
    std::shared_ptr<kit::FormSection> second_;
};

TEST_F(FormRootTest, FindsElementsAndSectionsByKeyHiddenOnesToo) {
    EXPECT_EQ(root_->sectionWithKey("contact"), second_);
    EXPECT_EQ(root_->sectionWithKey("nothing"), nullptr);
    ASSERT_TRUE(root_->elementWithKey<kit::EntryElement>("email"));
    EXPECT_EQ(root_->elementWithKey<kit::EntryElement>("email")->labelValue(), "Enter Email Address");
    // The wrong kind finds nothing.
    EXPECT_EQ(root_->elementWithKey<kit::SwitchElement>("email"), nullptr);

    // Hiding works at two levels here: radar is hidden itself, while submit stays unhidden inside
    // a hidden section.
    root_->elementWithKey("radar")->setHidden(true);
    second_->setHidden(true);
    EXPECT_TRUE(root_->elementWithKey("radar"));
    EXPECT_TRUE(root_->elementWithKey("submit"));
    EXPECT_EQ(root_->elementWithKey("submit")->root(), root_);
}

TEST_F(FormRootTest, RowsCountOnlyShownSectionsAndElements) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::pair<ui::IndexPath, std::string>> rows;
    };
    // The changes add up, since the cases share one form and nothing is undone. Hiding opacity
    // moves map from {0, 2} to {0, 1}; hiding the first section then moves email from {1, 0} to
    // {0, 0}.
    const std::vector<Case> cases = {
        {"all shown", [] {}, {{{0, 0}, "radar"}, {{0, 2}, "map"}, {{1, 0}, "email"}, {{1, 1}, "submit"}}},
        {"a row hidden",
         [&] { root_->elementWithKey("opacity")->setHidden(true); },
         {{{0, 1}, "map"}, {{1, 0}, "email"}}},
        {"a section hidden", [&] { first_->setHidden(true); }, {{{0, 0}, "email"}, {{0, 1}, "submit"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        for (const auto& [path, key] : c.rows) {
            const auto element = root_->visibleElementAt(path);
            ASSERT_TRUE(element) << path;
            EXPECT_EQ(element->key(), key) << path;
            EXPECT_EQ(root_->indexPathOfElement(*element), path);
        }
    }
    // One section is left showing, so section index 1 is past the end. Radar is not hidden itself
    // but has no path, because its section is hidden.
    EXPECT_EQ(root_->visibleElementAt({1, 0}), nullptr);
    EXPECT_EQ(root_->indexPathOfElement(*root_->elementWithKey("radar")), std::nullopt);
}

TEST_F(FormRootTest, ValuesAreReadBackByKey) {
    root_->elementWithKey<kit::EntryElement>("email")->setText("kite@example.org");
    // The slider runs from 0 to 1, so 7 is clamped and reads back as 1.0.
    root_->elementWithKey<kit::SliderElement>("opacity")->setFloatValue(7);
    root_->elementWithKey("map")->setHidden(true);
    // The hidden map row still reports, and as index 1 rather than as "Satellite". The submit
    // button has a key but no value, so it is missing from the result.
    EXPECT_EQ(root_->valuesByKey(), nlohmann::json::parse(R"({"radar": true, "opacity": 1.0, "map": 1,
                                                              "email": "kite@example.org"})"));
}

TEST_F(FormRootTest, ChoicesKeepTheirSelectionOnlyWhileItIsAnItem) {
    const auto map = root_->elementWithKey<kit::RadioElement>("map");
    EXPECT_EQ(map->selectedItem(), "Satellite");
    // Two items allow indexes 0 and 1. An index outside them clears the selection instead of being
    // clamped to the last item.
    map->setSelected(5);
    EXPECT_EQ(map->selected(), kit::RadioElement::kNoSelection);
    EXPECT_EQ(map->selectedItem(), "");
    map->setSelected(1);
    // Index 1 was valid for two items, but the new list has only index 0, so replacing the items
    // drops the selection.
    map->setItems({"Street"});
    EXPECT_EQ(map->selected(), kit::RadioElement::kNoSelection);

    // The constructor applies the same rule: index 2 is one past the end of two items.
    const auto mode = fnd::make<kit::SegmentedElement>(std::vector<std::string>{"Observation", "Forecast"}, 2);
    EXPECT_EQ(mode->selected(), kit::RadioElement::kNoSelection);
}

TEST_F(FormRootTest, ElementsAndSectionsMoveRatherThanBelongTwice) {
    const auto radar = root_->elementWithKey("radar");
    // Inserting into the second section also takes radar out of the first, whose count falls from
    // three to two.
    second_->insertElement(radar, 0);
    EXPECT_EQ(radar->parentSection(), second_);
    EXPECT_EQ(first_->elements().size(), 2u);
    EXPECT_EQ(second_->elements().front(), radar);

    auto other = fnd::make<kit::FormRoot>("Other");
    other->addSection(first_);
    EXPECT_EQ(root_->sections().size(), 1u);
    EXPECT_EQ(first_->root(), other);

    // An element finds its root through its section, so leaving the section clears both. The local
    // pointer keeps radar alive for these checks.
    second_->removeElement(radar);
    EXPECT_EQ(radar->parentSection(), nullptr);
    EXPECT_EQ(radar->root(), nullptr);
}

} // namespace form_root_test
