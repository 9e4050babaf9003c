#pragma once

#include <memory>
#include <string>

#include "platform/maps/AnnotationView.h"

// An annotation view whose selection can be frozen while a callout's tap
// area is being touched; the onsite-report pins are of this kind.
//
// Main thread only.
class GenericAnnotationView : public maps::AnnotationView {
public:
    GenericAnnotationView(fnd::Passkey key, std::shared_ptr<maps::Annotation> annotation,
                          std::string reuseIdentifier);

    static std::shared_ptr<GenericAnnotationView>
    initWithAnnotation(std::shared_ptr<maps::Annotation> annotation, std::string reuseIdentifier);

    std::string className() const override;

    // Ignored while preventSelectionChange is set.
    void setSelected(bool selected, bool animated) override;
    using maps::AnnotationView::setSelected;

    bool preventSelectionChange() const { return preventSelectionChange_; }
    void setPreventSelectionChange(bool value) { preventSelectionChange_ = value; }

private:
    bool preventSelectionChange_ = false;
};
