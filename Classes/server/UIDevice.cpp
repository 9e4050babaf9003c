/*
 * Passes on the platform's screen scale; 3.0 fails the exact 2x test.
 */
#include "Classes/server/UIDevice.h"

#include "platform/foundation/Device.h"

double UIDevice::mainScreenScale() {
    return fnd::Device::scale();
}

bool UIDevice::screenIs2xResolution() {
    return mainScreenScale() == 2.0;
}
