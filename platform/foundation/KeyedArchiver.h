#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Value.h"

namespace fnd {

// Writes keyed archives: an object (or a list of objects) and, through each
// object's encodeWithCoder, its fields by key. The archive is a JSON text that
// records the class name of every object; KeyedUnarchiver reads it back.
// Only round trips through KeyedUnarchiver are promised, not the layout.
// An encodeWithCoder that throws makes the archive empty (with a report).
class KeyedArchiver {
public:
    using ObjectList = std::vector<std::shared_ptr<const Archivable>>;
    using ObjectDictionary = std::map<std::string, std::shared_ptr<const Archivable>>;

    static std::string archivedData(const std::shared_ptr<const Archivable>& root);
    static std::string archivedDataWithObjects(const ObjectList& list);
    template <typename T>
    static std::string archivedDataWithList(const std::vector<std::shared_ptr<T>>& list) {
        return archivedDataWithObjects(objectList(list));
    }

    void encodeInt64(std::int64_t value, std::string_view key);
    void encodeFloat(float value, std::string_view key);
    void encodeDouble(double value, std::string_view key);
    void encodeBool(bool value, std::string_view key);
    void encodeText(std::string_view value, std::string_view key);
    void encodeBytes(std::string_view bytes, std::string_view key);
    // Any plain value, bytes inside it included.
    void encodeValue(const Value& value, std::string_view key);
    // A null object is stored as such and decodes as null.
    void encodeObject(const std::shared_ptr<const Archivable>& object, std::string_view key);
    void encodeObjectList(const ObjectList& list, std::string_view key);
    void encodeObjectDictionary(const ObjectDictionary& dictionary, std::string_view key);

    template <typename T> void encodeList(const std::vector<std::shared_ptr<T>>& list, std::string_view key) {
        encodeObjectList(objectList(list), key);
    }
    template <typename T>
    void encodeDictionary(const std::map<std::string, std::shared_ptr<T>>& dictionary, std::string_view key) {
        static_assert(std::is_base_of_v<Archivable, T>, "only Archivable objects can be archived");
        encodeObjectDictionary(ObjectDictionary(dictionary.begin(), dictionary.end()), key);
    }

    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

private:
    explicit KeyedArchiver(int depth);

    template <typename T> static ObjectList objectList(const std::vector<std::shared_ptr<T>>& list) {
        static_assert(std::is_base_of_v<Archivable, T>, "only Archivable objects can be archived");
        return ObjectList(list.begin(), list.end());
    }

    static Value encoded(const std::shared_ptr<const Archivable>& object, int depth);
    static Value encodedList(const ObjectList& list, int depth);
    static std::string archiveText(const Value& root);

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace fnd
