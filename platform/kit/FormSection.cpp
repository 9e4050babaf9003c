/*
 * Keeps a section's ordered elements and the weak link each has back to the section. Insertion
 * takes an element from its former section before linking it here, and removal clears that link.
 * Lookup by key runs over the full list, while the rows of the table come from the filtered copy.
 */
#include "platform/kit/FormSection.h"

#include <algorithm>

#include "platform/kit/FormElement.h"

namespace kit {

FormSection::FormSection(fnd::Passkey, std::string title, std::string footer)
    : title_(std::move(title)), footer_(std::move(footer)) {}

FormSection::~FormSection() = default;

void FormSection::addElement(const std::shared_ptr<FormElement>& element) {
    insertElement(element, elements_.size());
}

void FormSection::insertElement(const std::shared_ptr<FormElement>& element, size_t index) {
    if (!element) {
        return;
    }
    // Removal resets the element's link, so it has to come before the new link is set. `index`
    // counts places after it: with X, Y, Z, moving X to 1 gives Y, X, Z.
    if (auto previous = element->parentSection()) {
        previous->removeElement(element);
    }
    index = std::min(index, elements_.size());
    elements_.insert(elements_.begin() + static_cast<long>(index), element);
    element->section_ = weak_from_this();
}

void FormSection::removeElement(const std::shared_ptr<FormElement>& element) {
    const auto found = std::find(elements_.begin(), elements_.end(), element);
    if (found == elements_.end()) {
        return;
    }
    (*found)->section_.reset();
    elements_.erase(found);
}

std::vector<std::shared_ptr<FormElement>> FormSection::visibleElements() const {
    std::vector<std::shared_ptr<FormElement>> shown;
    for (const auto& element : elements_) {
        if (!element->isHidden()) {
            shown.push_back(element);
        }
    }
    return shown;
}

std::shared_ptr<FormElement> FormSection::elementWithKey(const std::string& key) const {
    for (const auto& element : elements_) {
        if (element->key() == key) {
            return element;
        }
    }
    return nullptr;
}

} // namespace kit
