#pragma once

// Only the record classes' own .cpp files include this header: it brings the
// whole JSON library with it.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

// How one field of a synchronous-client record is read. The kind fixes the
// field's C++ type and what an absent key and a JSON null give:
//
//   kind        C++ type                            absent    JSON null     other values
//   Object      shared_ptr<const fnd::Value>        none      the null      as sent
//   Text        optional<string>                    none      none          texts; numbers and flags as text
//   Integer     int64_t                             0         -9999         numbers and numeric texts,
//   fraction cut Int         int32_t                             0         -9999         as Integer, clamped
//   to 32 bits Double      double                              0         -9999.9       numbers and numeric
//   texts Float       float                               0         -9999.9       as Double, to single
//   precision IntAsFloat  float                               0         -9999         as Int, held as a float
//   Flag        bool                                false     false         see flagValue()
//   List        vector<fnd::Value>                  empty     empty         the elements as sent
//   Record      shared_ptr<T>                       T read from nothing (Status: none)
//   RecordList  vector<shared_ptr<T>>               empty     empty         one T per element
//   WholeRow    shared_ptr<T>                       T read from the record's own dictionary
//
// The null marks are the ones the whole application reads a JSON null as, so
// screens can tell a missing reading from a real one. A Double or Float
// beyond a reading's range (ServerNumber) reads as the null mark too.
enum class RecordFieldKind {
    Object,
    Text,
    Integer,
    Int,
    Double,
    Float,
    IntAsFloat,
    Flag,
    List,
    Record,
    RecordList,
    WholeRow,
    Custom
};

// One row of a record's field table: the reply key, the kind, and the
// function that stores the key's value into the record.
template <class Record> struct RecordField {
    using ReadFunction = void (*)(Record& record, const KRDataRow& row, std::string_view key);

    std::string_view key;
    RecordFieldKind kind;
    ReadFunction read;
};

// The one reader behind every record of the synchronous client. A record
// lists its fields once, as a table of RecordField, and reads them with
// read(); nothing else parses a reply field by field.
class RecordReader {
public:
    static constexpr std::int64_t kNullInteger = -9999;
    static constexpr double kNullDouble = -9999.9;

    template <RecordFieldKind Kind, auto Member> static constexpr auto field(std::string_view key) {
        using Traits = MemberTraits<decltype(Member)>;
        return RecordField<typename Traits::Record>{key, Kind, &readInto<Kind, Member>};
    }

    // A field whose reading no kind describes (several keys, a JSON text).
    template <class Record>
    static constexpr RecordField<Record> custom(std::string_view key,
                                                typename RecordField<Record>::ReadFunction read) {
        return RecordField<Record>{key, RecordFieldKind::Custom, read};
    }

    template <class Record, std::size_t Count>
    static void read(Record& record, const RecordField<Record> (&fields)[Count], const KRDataRow& row) {
        for (const RecordField<Record>& field : fields) {
            field.read(record, row, field.key);
        }
    }

    // The reads of the table above; `value` is null when the key is absent.
    static std::shared_ptr<const fnd::Value> objectValue(const fnd::Value* value);
    static std::optional<std::string> textValue(const fnd::Value* value);
    static std::int64_t integerValue(const fnd::Value* value);
    static std::int32_t intValue(const fnd::Value* value);
    static double doubleValue(const fnd::Value* value);
    static float floatValue(const fnd::Value* value);
    // True for true, for a number other than 0, and for a text that begins
    // with Y, y, T, t or a digit from 1 to 9.
    static bool flagValue(const fnd::Value* value);
    static std::vector<fnd::Value> listValue(const fnd::Value* value);

private:
    template <class> struct MemberTraits;
    template <class Owner, class Type> struct MemberTraits<Type Owner::*> {
        using Record = Owner;
        using Field = Type;
    };

    template <class> struct SharedElement;
    template <class Type> struct SharedElement<std::shared_ptr<Type>> { using Element = Type; };
    template <class> struct ListElement;
    template <class Type> struct ListElement<std::vector<std::shared_ptr<Type>>> { using Element = Type; };

    template <RecordFieldKind Kind, auto Member>
    static void readInto(typename MemberTraits<decltype(Member)>::Record& record, const KRDataRow& row,
                         std::string_view key) {
        using Field = typename MemberTraits<decltype(Member)>::Field;
        auto& target = record.*Member;
        if constexpr (Kind == RecordFieldKind::WholeRow) {
            target = SharedElement<Field>::Element::initWithDictionary(row);
            return;
        } else {
            const fnd::Value* value = row.find(key);
            if constexpr (Kind == RecordFieldKind::Object) {
                static_assert(std::is_same_v<Field, std::shared_ptr<const fnd::Value>>);
                target = objectValue(value);
            } else if constexpr (Kind == RecordFieldKind::Text) {
                static_assert(std::is_same_v<Field, std::optional<std::string>>);
                target = textValue(value);
            } else if constexpr (Kind == RecordFieldKind::Integer) {
                static_assert(std::is_same_v<Field, std::int64_t>);
                target = integerValue(value);
            } else if constexpr (Kind == RecordFieldKind::Int) {
                static_assert(std::is_same_v<Field, std::int32_t>);
                target = intValue(value);
            } else if constexpr (Kind == RecordFieldKind::Double) {
                static_assert(std::is_same_v<Field, double>);
                target = doubleValue(value);
            } else if constexpr (Kind == RecordFieldKind::Float) {
                static_assert(std::is_same_v<Field, float>);
                target = floatValue(value);
            } else if constexpr (Kind == RecordFieldKind::IntAsFloat) {
                static_assert(std::is_same_v<Field, float>);
                target = static_cast<float>(intValue(value));
            } else if constexpr (Kind == RecordFieldKind::Flag) {
                static_assert(std::is_same_v<Field, bool>);
                target = flagValue(value);
            } else if constexpr (Kind == RecordFieldKind::List) {
                static_assert(std::is_same_v<Field, std::vector<fnd::Value>>);
                target = listValue(value);
            } else if constexpr (Kind == RecordFieldKind::Record) {
                // An absent dictionary still gives a record, with its fields empty.
                static const fnd::Value kNothing;
                target = SharedElement<Field>::Element::initWithDictionary(value ? *value : kNothing);
            } else if constexpr (Kind == RecordFieldKind::RecordList) {
                using Element = typename ListElement<Field>::Element;
                Field list;
                if (value != nullptr && value->is_array()) {
                    list.reserve(value->size());
                    for (const fnd::Value& entry : *value) {
                        list.push_back(Element::initWithDictionary(entry));
                    }
                }
                target = std::move(list);
            } else {
                static_assert(Kind != RecordFieldKind::Custom,
                              "custom fields come from RecordReader::custom");
            }
        }
    }
};
