/*
 * Assembles the feedback form as one section of three entry rows followed by a Submit button, and
 * hands the finished root to its caller.
 */
#include "Classes/shell/SupportBuilder.h"

#include "platform/foundation/Passkey.h"
#include "platform/kit/ButtonElement.h"
#include "platform/kit/EntryElement.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"

std::shared_ptr<kit::FormRoot> SupportBuilder::create() {
    auto root = fnd::make<kit::FormRoot>("Feedback & Questions", true);
    auto section = fnd::make<kit::FormSection>();
    struct SupportField {
        const char* title;
        const char* second;
        const char* key;
    };
    for (const SupportField& field : {SupportField{"Email", "Enter Email Address", "email"},
                                      SupportField{"Subject", "Enter Subject", "subject"},
                                      SupportField{"Description", "Enter Description", "description"}}) {
        // The second text is kept as the row's label value, which an entry
        // row does not show.
        auto entry = fnd::make<kit::EntryElement>(field.title, field.second);
        // SupportViewController looks the rows up by these keys when Submit is tapped, so a key
        // changed here must change there too.
        entry->setKey(field.key);
        section->addElement(entry);
    }
    auto submit = fnd::make<kit::ButtonElement>("Submit");
    // Compared letter for letter, colon included, in
    // SupportViewController::performControllerAction.
    submit->setControllerAction("submitAction:");
    section->addElement(submit);
    root->addSection(section);
    return root;
}
