#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Value.h"

namespace fnd {

// Reads archives written by KeyedArchiver. Every object is made by the factory
// registered for its stored class name; the factory reads its fields by key.
//
// Nothing here throws: corrupt data gives null (with a console report), an
// unknown class or an object of another class than the one asked for gives
// null, a missing key reads as 0, false, the empty text, no bytes, null or an
// empty list.
class KeyedUnarchiver {
public:
    using Factory = std::function<std::shared_ptr<Archivable>(KeyedUnarchiver&)>;

    // Thread-safe; registering a name again replaces its factory.
    static void registerClass(std::string className, Factory factory);

    static std::shared_ptr<Archivable> unarchive(std::string_view data);
    static std::optional<std::vector<std::shared_ptr<Archivable>>> unarchiveList(std::string_view data);

    template <typename T> static std::shared_ptr<T> unarchiveObjectOfClass(std::string_view data) {
        return castOrReport<T>(unarchive(data));
    }
    // None when the data is not an archived list; objects of other classes
    // are left out.
    template <typename T>
    static std::optional<std::vector<std::shared_ptr<T>>> unarchiveListOfClass(std::string_view data) {
        auto list = unarchiveList(data);
        if (!list) {
            return std::nullopt;
        }
        return castEach<T>(*list);
    }

    bool containsValueForKey(std::string_view key) const;
    std::int64_t decodeInt64(std::string_view key) const;
    float decodeFloat(std::string_view key) const;
    double decodeDouble(std::string_view key) const;
    bool decodeBool(std::string_view key) const;
    std::string decodeText(std::string_view key) const;
    std::string decodeBytes(std::string_view key) const;
    Value decodeValue(std::string_view key) const;
    std::shared_ptr<Archivable> decodeObject(std::string_view key) const;
    std::vector<std::shared_ptr<Archivable>> decodeList(std::string_view key) const;
    std::map<std::string, std::shared_ptr<Archivable>> decodeDictionary(std::string_view key) const;

    template <typename T> std::shared_ptr<T> decodeObjectOfClass(std::string_view key) const {
        return castOrReport<T>(decodeObject(key));
    }
    template <typename T> std::vector<std::shared_ptr<T>> decodeListOfClass(std::string_view key) const {
        return castEach<T>(decodeList(key));
    }
    template <typename T>
    std::map<std::string, std::shared_ptr<T>> decodeDictionaryOfClass(std::string_view key) const {
        std::map<std::string, std::shared_ptr<T>> result;
        for (auto& [name, object] : decodeDictionary(key)) {
            if (auto typed = castOrReport<T>(std::move(object))) {
                result.emplace(name, std::move(typed));
            }
        }
        return result;
    }

    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

private:
    KeyedUnarchiver(const Value& fields, int depth);

    template <typename T> static std::shared_ptr<T> castOrReport(std::shared_ptr<Archivable> object) {
        if (!object) {
            return nullptr;
        }
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) {
            reportUnexpectedClass(*object);
        }
        return typed;
    }
    template <typename T>
    static std::vector<std::shared_ptr<T>> castEach(const std::vector<std::shared_ptr<Archivable>>& list) {
        std::vector<std::shared_ptr<T>> result;
        result.reserve(list.size());
        for (const auto& object : list) {
            if (auto typed = castOrReport<T>(object)) {
                result.push_back(std::move(typed));
            }
        }
        return result;
    }
    static void reportUnexpectedClass(const Archivable& object);

    const Value* field(std::string_view key) const;
    static std::shared_ptr<Archivable> decoded(const Value& node, int depth);
    static std::vector<std::shared_ptr<Archivable>> decodedList(const Value& node, int depth);

    const Value& fields_;
    const int depth_;
};

} // namespace fnd
