/*
 * Keeps a form's ordered sections and translates between them and the table's index paths.
 * Inserting a section links it back to this root and removing it clears the link, so the list and
 * the links change together. Key lookups and collected values also look into hidden sections,
 * while index paths count shown sections and elements only, worked out afresh on each call. Hiding
 * something therefore shifts the paths after it at once, before the table has reloaded.
 */
#include "platform/kit/FormRoot.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/kit/FormElement.h"
#include "platform/kit/FormSection.h"

namespace kit {

FormRoot::FormRoot(fnd::Passkey, std::string title, bool grouped)
    : title_(std::move(title)), grouped_(grouped) {}

FormRoot::~FormRoot() = default;

void FormRoot::addSection(const std::shared_ptr<FormSection>& section) {
    insertSection(section, sections_.size());
}

void FormRoot::insertSection(const std::shared_ptr<FormSection>& section, size_t index) {
    if (!section) {
        return;
    }
    // The section leaves its old root first. That may be this root, so `index` counts places after
    // the removal: with A, B, C, inserting A at 3 first leaves B, C, then the clamp makes 3 into
    // 2, giving B, C, A.
    if (auto previous = section->root()) {
        previous->removeSection(section);
    }
    index = std::min(index, sections_.size());
    sections_.insert(sections_.begin() + static_cast<long>(index), section);
    section->root_ = weak_from_this();
}

void FormRoot::removeSection(const std::shared_ptr<FormSection>& section) {
    const auto found = std::find(sections_.begin(), sections_.end(), section);
    if (found == sections_.end()) {
        return;
    }
    (*found)->root_.reset();
    sections_.erase(found);
}

std::vector<std::shared_ptr<FormSection>> FormRoot::visibleSections() const {
    std::vector<std::shared_ptr<FormSection>> shown;
    for (const auto& section : sections_) {
        if (!section->isHidden()) {
            shown.push_back(section);
        }
    }
    return shown;
}

std::shared_ptr<FormSection> FormRoot::sectionWithKey(const std::string& key) const {
    for (const auto& section : sections_) {
        if (section->key() == key) {
            return section;
        }
    }
    return nullptr;
}

std::shared_ptr<FormElement> FormRoot::elementWithKey(const std::string& key) const {
    for (const auto& section : sections_) {
        if (auto element = section->elementWithKey(key)) {
            return element;
        }
    }
    return nullptr;
}

std::shared_ptr<FormElement> FormRoot::visibleElementAt(const ui::IndexPath& indexPath) const {
    const auto shown = visibleSections();
    // The path may predate a change in what is hidden, so both numbers are checked. With A hidden
    // and B shown, section 0 is B and section 1 gives null.
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(shown.size())) {
        return nullptr;
    }
    const auto elements = shown[static_cast<size_t>(indexPath.section)]->visibleElements();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(elements.size())) {
        return nullptr;
    }
    return elements[static_cast<size_t>(indexPath.row)];
}

std::optional<ui::IndexPath> FormRoot::indexPathOfElement(const FormElement& element) const {
    const auto shown = visibleSections();
    for (size_t s = 0; s < shown.size(); ++s) {
        const auto elements = shown[s]->visibleElements();
        for (size_t r = 0; r < elements.size(); ++r) {
            if (elements[r].get() == &element) {
                return ui::IndexPath{static_cast<long>(s), static_cast<long>(r)};
            }
        }
    }
    return std::nullopt;
}

fnd::Value FormRoot::valuesByKey() const {
    fnd::Value values = fnd::Value::object();
    for (const auto& section : sections_) {
        for (const auto& element : section->elements()) {
            if (element->key().empty()) {
                continue;
            }
            fnd::Value value = element->value();
            if (!value.is_null()) {
                // Keys may repeat: a later value replaces an earlier one, but a null does not.
                // Values 1, 2 and null under one key give 2.
                values[element->key()] = std::move(value);
            }
        }
    }
    return values;
}

} // namespace kit
