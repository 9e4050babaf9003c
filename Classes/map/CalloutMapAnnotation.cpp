/*
 * Builds the annotation through its two setters, the same ones that can later move the object
 * elsewhere.
 */
#include "Classes/map/CalloutMapAnnotation.h"

std::shared_ptr<CalloutMapAnnotation> CalloutMapAnnotation::initWithLatitude(double latitude,
                                                                             double longitude) {
    auto annotation = std::make_shared<CalloutMapAnnotation>();
    annotation->setLatitude(latitude);
    annotation->setLongitude(longitude);
    return annotation;
}
