// "velmora:" addresses that other applications open: a map position, spot,
// favourite spot, profile and onsite ids, and the wind meter's JSON answer.
// Whatever the address, the reader either refuses it with a reason or gives
// values a screen can use.
#include <cmath>
#include <string>

#include "Classes/shell/URLSchemeAddress.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = velmora::fuzz::textOf(data, size);
    std::string problem;
    // `problem` matters only when no address comes back; an accepted address is judged by its
    // values alone.
    const auto address = URLSchemeAddress::parse(text, &problem);
    if (!address) {
        if (problem.empty()) {
            velmora::fuzz::fail("an address was refused without a reason");
        }
        // The early return needs its own finishInput(), so that refused and accepted addresses end
        // the same way.
        velmora::fuzz::finishInput();
        return 0;
    }
    using Kind = URLSchemeAddress::Kind;
    // There is no default case: a new Kind without a case here would pass with its values
    // unchecked.
    switch (address->kind) {
    case Kind::Map:
        // The isfinite() tests are needed beside the limits: every comparison with NaN is false,
        // so fabs(NaN) > limit alone would let it through. The limits themselves are allowed, as
        // is zoom level 0.
        if (!std::isfinite(address->latitude) ||
            std::fabs(address->latitude) > URLSchemeAddress::kMaximumLatitude ||
            !std::isfinite(address->longitude) ||
            std::fabs(address->longitude) > URLSchemeAddress::kMaximumLongitude || address->zoomLevel < 0 ||
            address->zoomLevel > URLSchemeAddress::kMaximumZoomLevel) {
            velmora::fuzz::fail("a map address outside the map was accepted");
        }
        break;
    case Kind::Spot:
    case Kind::FavoriteSpot:
    case Kind::Profile:
    case Kind::OnsiteReport:
        // These four kinds share one rule: 1 is the smallest id allowed, and 0 fails like a
        // negative one.
        if (address->id <= 0) {
            velmora::fuzz::fail("an id that is not positive was accepted");
        }
        break;
    case Kind::WindMeterPayload:
        // Equal length fails too: for a 40-character address the payload may have at most 39,
        // since the address holds more than its payload.
        if (address->payload.size() >= text.size()) {
            velmora::fuzz::fail("a wind-meter payload longer than its address");
        }
        break;
    case Kind::WindMeterAnswer: {
        // A missing reading passes, because an answer may carry only some of them; one that is
        // present must be finite and within 0 and the maximum, both included.
        const auto inRange = [](const std::optional<double>& value) {
            return !value ||
                   (std::isfinite(*value) && *value >= 0 && *value <= URLSchemeAddress::kMaximumWindSpeed);
        };
        if (!inRange(address->averageSpeed) || !inRange(address->gustSpeed) ||
            (address->direction &&
             (*address->direction < 0 || *address->direction > URLSchemeAddress::kMaximumDirection))) {
            velmora::fuzz::fail("a wind-meter value out of range was accepted");
        }
        // One reading of the three is enough; an answer with none would give the screen nothing to
        // show.
        if (!address->averageSpeed && !address->gustSpeed && !address->direction) {
            velmora::fuzz::fail("a wind-meter answer without a reading was accepted");
        }
        break;
    }
    }
    velmora::fuzz::finishInput();
    return 0;
}
