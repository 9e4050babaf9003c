#pragma once

#include "platform/ui/IndexPath.h"

namespace kit {

class FormCell;
class FormElement;
class FormSection;

// The hooks a form controller calls as its table is drawn, so that a screen
// can style the form. Every hook is optional.
class FormStyleProvider {
public:
    virtual ~FormStyleProvider() = default;

    // Before each cell is shown, after the element set it up.
    virtual void cellWillAppearForElement([[maybe_unused]] FormCell& cell,
                                          [[maybe_unused]] FormElement& element,
                                          [[maybe_unused]] const ui::IndexPath& indexPath) {}
    // Before the table asks for a section's header (or footer): the hook may
    // give the section a header (footer) view or title, or take it away.
    // `index` is the section's place among the shown sections.
    virtual void sectionHeaderWillAppearForSection([[maybe_unused]] FormSection& section,
                                                   [[maybe_unused]] long index) {}
    virtual void sectionFooterWillAppearForSection([[maybe_unused]] FormSection& section,
                                                   [[maybe_unused]] long index) {}
};

} // namespace kit
