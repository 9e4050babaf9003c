/*
 * An annotation view that can hold its selection state: while the flag is set, setSelected returns
 * before reaching the base class.
 */
#include "Classes/map/GenericAnnotationView.h"

GenericAnnotationView::GenericAnnotationView(fnd::Passkey key, std::shared_ptr<maps::Annotation> annotation,
                                             std::string reuseIdentifier)
    : maps::AnnotationView(key, std::move(annotation), std::move(reuseIdentifier)) {}

std::shared_ptr<GenericAnnotationView>
GenericAnnotationView::initWithAnnotation(std::shared_ptr<maps::Annotation> annotation,
                                          std::string reuseIdentifier) {
    return fnd::make<GenericAnnotationView>(std::move(annotation), std::move(reuseIdentifier));
}

std::string GenericAnnotationView::className() const {
    return "GenericAnnotationView";
}

void GenericAnnotationView::setSelected(bool selected, bool animated) {
    // This blocks deselecting as well as selecting. The dropped change is not remembered, so
    // clearing the flag does not apply it later.
    if (preventSelectionChange_) {
        return;
    }
    maps::AnnotationView::setSelected(selected, animated);
}
