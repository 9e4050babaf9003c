#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Passkey.h"

namespace ui {
class View;
}

namespace kit {

class FormElement;
class FormRoot;

// A group of elements with an optional header and footer, each a title or
// a view (a view wins; its frame's height is the header's height). A hidden
// section, and hidden elements in it, leave the table at the next reload.
class FormSection : public std::enable_shared_from_this<FormSection> {
public:
    explicit FormSection(fnd::Passkey key, std::string title = {}, std::string footer = {});
    ~FormSection();
    FormSection(const FormSection&) = delete;
    FormSection& operator=(const FormSection&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& footer() const { return footer_; }
    void setFooter(std::string footer) { footer_ = std::move(footer); }
    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    void setHeaderView(std::shared_ptr<ui::View> view) { headerView_ = std::move(view); }
    const std::shared_ptr<ui::View>& footerView() const { return footerView_; }
    void setFooterView(std::shared_ptr<ui::View> view) { footerView_ = std::move(view); }
    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // An element belongs to one section: adding it here takes it from the
    // one it was in.
    void addElement(const std::shared_ptr<FormElement>& element);
    void insertElement(const std::shared_ptr<FormElement>& element, size_t index);
    void removeElement(const std::shared_ptr<FormElement>& element);
    const std::vector<std::shared_ptr<FormElement>>& elements() const { return elements_; }
    // The elements the table shows.
    std::vector<std::shared_ptr<FormElement>> visibleElements() const;
    // The first element with the key (hidden ones too), or null.
    std::shared_ptr<FormElement> elementWithKey(const std::string& key) const;

    std::shared_ptr<FormRoot> root() const { return root_.lock(); }

private:
    friend class FormRoot;

    std::weak_ptr<FormRoot> root_;
    std::string title_;
    std::string footer_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::View> footerView_;
    std::string key_;
    bool hidden_ = false;
    std::vector<std::shared_ptr<FormElement>> elements_;
};

} // namespace kit
