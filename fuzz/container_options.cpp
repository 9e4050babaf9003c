// The options JSON of a saved map view or forecast, as the server sends it
// (a JSON text in the container's "options") and as the device keeps it (a
// dictionary). Both forms must give the same options; the options written
// back as JSON must read back as themselves; and the compatibility check
// must cope with whatever the layers hold.
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/server/Container.h"
#include "Classes/server/MapContainerOptions.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace {

volatile std::size_t containerSink = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(velmora::fuzz::textOf(data, size));
    const fnd::Value serverForm{{"container_id", 7}, {"container_type_id", "map"}, {"options", text}};
    const auto fromServer = Container::initWithDictionary(KRDataRow(serverForm));
    fromServer->checkCompatibility();
    containerSink = fromServer->isCompatible();

    const auto options = fnd::parseJson(text);
    if (!options || !options->is_object()) {
        if (fromServer->options()) {
            velmora::fuzz::fail("options that are not a JSON dictionary were read");
        }
    } else {
        const fnd::Value deviceForm{{"container_id", 7}, {"options", *options}};
        const auto onDevice = Container::initWithDictionary1(KRDataRow(deviceForm));
        onDevice->checkCompatibility();
        if (!fromServer->options() || !onDevice->options()) {
            velmora::fuzz::fail("a dictionary of options was not read");
        }
        const std::string written = fromServer->options()->jsonString();
        if (onDevice->options()->jsonString() != written ||
            onDevice->isCompatible() != fromServer->isCompatible()) {
            velmora::fuzz::fail("the server's and the device's form of the same options differ");
        }
        const auto reread = fnd::parseJson(written);
        if (!reread || MapContainerOptions::initWithDictionary(KRDataRow(*reread))->jsonString() != written) {
            velmora::fuzz::fail("written options do not read back as themselves");
        }
    }
    velmora::fuzz::finishInput();
    return 0;
}
