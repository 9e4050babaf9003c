#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Passkey.h"
#include "platform/foundation/Value.h"
#include "platform/kit/FormAppearance.h"
#include "platform/ui/IndexPath.h"

namespace kit {

class FormElement;
class FormSection;
class FormViewController;

// A whole form: a title, plain or grouped, and its sections. A controller
// shows one root at a time; the root knows it weakly, so that elements can
// reach the controller showing them.
class FormRoot : public std::enable_shared_from_this<FormRoot> {
public:
    explicit FormRoot(fnd::Passkey key, std::string title = {}, bool grouped = false);
    ~FormRoot();
    FormRoot(const FormRoot&) = delete;
    FormRoot& operator=(const FormRoot&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool isGrouped() const { return grouped_; }
    void setGrouped(bool grouped) { grouped_ = grouped; }
    const FormAppearance& appearance() const { return appearance_; }
    FormAppearance& appearance() { return appearance_; }
    void setAppearance(FormAppearance appearance) { appearance_ = std::move(appearance); }

    // A section belongs to one root: adding it here takes it from the one it
    // was in.
    void addSection(const std::shared_ptr<FormSection>& section);
    void insertSection(const std::shared_ptr<FormSection>& section, size_t index);
    void removeSection(const std::shared_ptr<FormSection>& section);
    const std::vector<std::shared_ptr<FormSection>>& sections() const { return sections_; }
    std::vector<std::shared_ptr<FormSection>> visibleSections() const;

    // Hidden ones too; null when none has the key.
    std::shared_ptr<FormSection> sectionWithKey(const std::string& key) const;
    std::shared_ptr<FormElement> elementWithKey(const std::string& key) const;
    template <class E> std::shared_ptr<E> elementWithKey(const std::string& key) const {
        return std::dynamic_pointer_cast<E>(elementWithKey(key));
    }

    // Between the table's rows (shown sections and elements) and the form.
    std::shared_ptr<FormElement> visibleElementAt(const ui::IndexPath& indexPath) const;
    std::optional<ui::IndexPath> indexPathOfElement(const FormElement& element) const;

    // Every keyed element's value (FormElement::value), hidden ones too, as
    // an object by key; elements without a value are left out.
    fnd::Value valuesByKey() const;

    std::shared_ptr<FormViewController> controller() const { return controller_.lock(); }

private:
    friend class FormViewController;

    std::string title_;
    bool grouped_;
    FormAppearance appearance_;
    std::vector<std::shared_ptr<FormSection>> sections_;
    std::weak_ptr<FormViewController> controller_;
};

} // namespace kit
