/*
 * Creates a forecast step with all fields empty, to be filled through the setters.
 */
#include "Classes/server/KRModelData.h"

std::shared_ptr<KRModelData> KRModelData::init() {
    return std::make_shared<KRModelData>();
}
