/*
 * Builds a saved container from a dictionary whose options come either as JSON text or as a nested
 * dictionary, and judges whether it can be shown. Both entry points share one reading routine and
 * differ in the function that handles the options key. Reading leaves the compatibility flag
 * false; checkCompatibility has to be called once the options are in place, and again after they
 * change.
 */
#include "Classes/server/Container.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/server/RecordReader.h"
#include "platform/foundation/Log.h"

// The options reader is a template argument because it goes into a constexpr table, which cannot
// hold a run-time parameter; each instantiation gets its own table.
template <void (*readOptions)(Container& record, const KRDataRow& row, std::string_view key)>
std::shared_ptr<Container> Container::readWithOptions(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    static constexpr RecordField<Container> kFields[] = {
        Reader::field<Kind::Int, &Container::container_id_>("container_id"),
        Reader::field<Kind::Int, &Container::profile_id_>("profile_id"),
        Reader::field<Kind::Text, &Container::container_type_id_>("container_type_id"),
        Reader::custom<Container>("options", readOptions),
        Reader::field<Kind::Text, &Container::name_>("container_name"),
    };
    auto record = std::make_shared<Container>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

std::shared_ptr<Container> Container::initWithDictionary(const KRDataRow& dictionary) {
    return readWithOptions<&Container::readOptionsText>(dictionary);
}

std::shared_ptr<Container> Container::initWithDictionary1(const KRDataRow& dictionary) {
    return readWithOptions<&Container::readOptionsDictionary>(dictionary);
}

void Container::readOptionsText(Container& record, const KRDataRow& row, std::string_view key) {
    const fnd::Value* text = row.find(key);
    std::optional<fnd::Value> options;
    // The type is checked first because get_ref throws when the value is not a string.
    if (text != nullptr && text->is_string()) {
        options = fnd::parseJson(text->get_ref<const std::string&>());
    }
    // Text that parses to something other than an object, such as "[1]", is treated like text that
    // does not parse.
    if (!options || !options->is_object()) {
        fnd::Log::info("options nil - probably issue with profile");
        record.options_ = nullptr;
        return;
    }
    record.options_ = MapContainerOptions::initWithDictionary(*options);
}

void Container::readOptionsDictionary(Container& record, const KRDataRow& row, std::string_view key) {
    const fnd::Value* options = row.find(key);
    // This form logs nothing: a missing or non-object value just clears the options.
    record.options_ = options != nullptr && options->is_object()
                          ? MapContainerOptions::initWithDictionary(*options)
                          : nullptr;
}

void Container::checkCompatibility() {
    // Cleared first, so that each early return below means "not compatible" even if an earlier
    // call had set the flag.
    isCompatible_ = false;
    if (!options_ || !options_->overlays()) {
        return;
    }
    const MapContainerOverlay& overlays = *options_->overlays();
    if (overlays.marinefx() || overlays.currents() || overlays.generalweather()) {
        return;
    }
    // The conditional yields a new vector, whose life the const reference extends; without markers
    // it is empty and both searches fail.
    const auto& loc = overlays.markers() ? overlays.markers()->loc() : std::vector<fnd::Value>{};
    auto holds = [&loc](double code) {
        // The -1.0 fallback equals neither code searched for, so it can never count as a match.
        return std::any_of(loc.begin(), loc.end(),
                           [code](const fnd::Value& entry) { return fnd::doubleValue(entry, -1.0) == code; });
    };
    // Both codes must be there, in any order: a list of 100, 1 and 7 passes, while 1 and 7 alone
    // does not.
    isCompatible_ = holds(1.0) && holds(100.0);
}

void Container::setContainer_type_id(std::optional<std::string> container_type_id) {
    container_type_id_ = std::move(container_type_id);
}

void Container::setOptions(std::shared_ptr<MapContainerOptions> options) {
    options_ = std::move(options);
}

void Container::setName(std::optional<std::string> name) {
    name_ = std::move(name);
}
