/*
 * Converts hits to and from the JSON objects used in the hit file and in the posted batches.
 * toValue() writes the common fields and those of the hit's own type, and fromValue() reads them
 * back, so the keys and type names must stay the same on both sides.
 */
#include "platform/kit/AnalyticsHit.h"

#include <nlohmann/json.hpp>

namespace kit {

const char* AnalyticsHit::typeName(AnalyticsHitType type) {
    switch (type) {
    case AnalyticsHitType::ScreenView:
        return "screenview";
    case AnalyticsHitType::Event:
        return "event";
    case AnalyticsHitType::Exception:
        return "exception";
    }
    // Reached only by a value outside the enumeration.
    return "event";
}

fnd::Value AnalyticsHit::toValue() const {
    fnd::Value value = {
        {"type", typeName(type)}, {"tracking_id", trackingId}, {"sequence", sequence}, {"time", time}};
    switch (type) {
    case AnalyticsHitType::ScreenView:
        value["screen"] = screenName;
        break;
    case AnalyticsHitType::Event:
        value["category"] = category;
        value["action"] = action;
        value["label"] = label;
        // The local JSON object hides the member of the same name, hence this->.
        value["value"] = this->value;
        break;
    case AnalyticsHitType::Exception:
        value["description"] = description;
        value["fatal"] = fatal;
        break;
    }
    return value;
}

std::optional<AnalyticsHit> AnalyticsHit::fromValue(const fnd::Value& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    AnalyticsHit hit;
    const std::string type = fnd::textForKey(value, "type");
    if (type == "screenview") {
        hit.type = AnalyticsHitType::ScreenView;
    } else if (type == "event") {
        hit.type = AnalyticsHitType::Event;
    } else if (type == "exception") {
        hit.type = AnalyticsHitType::Exception;
    } else {
        // An unknown type rejects the whole hit instead of falling back to Event.
        return std::nullopt;
    }
    // The default of -1 makes a missing sequence fail the check below, just as a negative one
    // does; 0 is accepted. Without a usable number a hit could be neither ordered nor removed
    // after a dispatch.
    const std::int64_t sequence = fnd::integerForKey(value, "sequence", -1);
    if (sequence < 0) {
        return std::nullopt;
    }
    hit.sequence = static_cast<std::uint64_t>(sequence);
    hit.trackingId = fnd::textForKey(value, "tracking_id");
    hit.time = fnd::doubleForKey(value, "time");
    // Read whatever the type is; toValue() writes only the keys that belong to it.
    hit.screenName = fnd::textForKey(value, "screen");
    hit.category = fnd::textForKey(value, "category");
    hit.action = fnd::textForKey(value, "action");
    hit.label = fnd::textForKey(value, "label");
    hit.value = fnd::integerForKey(value, "value");
    hit.description = fnd::textForKey(value, "description");
    hit.fatal = fnd::flagForKey(value, "fatal");
    return hit;
}

} // namespace kit
