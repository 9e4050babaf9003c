#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

// Base of the model objects built from server data. Its readers fetch one
// field of a row, tolerate nulls and report missing required fields through
// DebugOutput, naming the object by its reportDescription().
//
// A missing field or a JSON null reads as none (the typed readers give their
// default). A number, a flag or a numeric text converts; any other text reads
// as 0 (a number is wanted) or as its text. A list or a dictionary where a
// scalar is wanted cannot be read: the reader throws KRException, and the code
// that builds a list of objects from a reply catches it, reports it and skips
// that element, so one broken element never costs the rest of the reply.
class KRContainer {
public:
    virtual ~KRContainer();

    // How reports name this object; none prints as "(null)".
    virtual std::optional<std::string> reportDescription() const;

    // The field's value as sent (a number, text, list or dictionary), or
    // nullptr when there is none. No row, or no field name, is reported.
    const fnd::Value* readData(const KRDataRow* dictionary, std::optional<std::string_view> field,
                               bool required) const;
    float readFloat(const KRDataRow* dictionary, std::optional<std::string_view> field, bool required,
                    float defaultValue) const;
    std::uint64_t readUnsignedInteger(const KRDataRow* dictionary, std::optional<std::string_view> field,
                                      bool required, std::uint64_t defaultValue) const;
    std::int64_t readInteger(const KRDataRow* dictionary, std::optional<std::string_view> field,
                             bool required, std::int64_t defaultValue) const;
    double readDouble(const KRDataRow* dictionary, std::optional<std::string_view> field, bool required,
                      double defaultValue) const;
    bool readFlag(const KRDataRow* dictionary, std::optional<std::string_view> field, bool required,
                  bool defaultValue) const;
    // A number or flag gives its text form.
    std::optional<std::string> readText(const KRDataRow* dictionary, std::optional<std::string_view> field,
                                        bool required) const;
    // A number as sent, whether whole or decimal; one out of ServerNumber's
    // range reads as none.
    std::optional<double> readNumber(const KRDataRow* dictionary, std::optional<std::string_view> field,
                                     bool required) const;

    // Registers every archivable model class with fnd::KeyedUnarchiver. Runs
    // once, at start-up, whenever any model class is linked in; callers may
    // call it again before unarchiving to be explicit about the dependency.
    static void registerArchiveClasses();

protected:
    KRContainer() = default;
    KRContainer(const KRContainer&) = default;
    KRContainer& operator=(const KRContainer&) = default;
};
