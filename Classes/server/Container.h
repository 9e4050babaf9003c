#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/server/KRDataRow.h"

class MapContainerOptions;

// A saved map view or saved forecast of a profile (or of a guest's device).
class Container {
public:
    // The server form: "options" is a JSON text. When it is missing or does
    // not parse, the container has no options (and a console line says so).
    static std::shared_ptr<Container> initWithDictionary(const KRDataRow& dictionary);
    // The device's form: "options" is a dictionary.
    static std::shared_ptr<Container> initWithDictionary1(const KRDataRow& dictionary);

    // Whether the map can show the container as it was saved: not when it
    // uses a layer the map lacks, and only when its markers list both
    // weather stations and nowcast points. Sets isCompatible.
    void checkCompatibility();

    std::int32_t container_id() const { return container_id_; }
    void setContainer_id(std::int32_t container_id) { container_id_ = container_id; }
    std::int32_t profile_id() const { return profile_id_; }
    void setProfile_id(std::int32_t profile_id) { profile_id_ = profile_id; }
    const std::optional<std::string>& container_type_id() const { return container_type_id_; }
    void setContainer_type_id(std::optional<std::string> container_type_id);
    const std::shared_ptr<MapContainerOptions>& options() const { return options_; }
    void setOptions(std::shared_ptr<MapContainerOptions> options);
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name);
    bool isCompatible() const { return isCompatible_; }
    void setIsCompatible(bool isCompatible) { isCompatible_ = isCompatible; }

private:
    // Both forms but for the reading of "options".
    template <void (*readOptions)(Container& record, const KRDataRow& row, std::string_view key)>
    static std::shared_ptr<Container> readWithOptions(const KRDataRow& dictionary);
    static void readOptionsText(Container& record, const KRDataRow& row, std::string_view key);
    static void readOptionsDictionary(Container& record, const KRDataRow& row, std::string_view key);

    std::int32_t container_id_ = 0;
    std::int32_t profile_id_ = 0;
    std::optional<std::string> container_type_id_;
    std::shared_ptr<MapContainerOptions> options_;
    std::optional<std::string> name_;
    bool isCompatible_ = false;
};
