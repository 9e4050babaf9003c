/*
 * Turns a graph of objects into a JSON text by recursion: encoded gives each object a fresh coder,
 * the object's encodeWithCoder fills that coder's fields, and encodeObject and its list and
 * dictionary forms call encoded again for the children. The depth travels with each coder and
 * bounds the recursion. Both entry points start at depth 0, wrap the finished tree with name and
 * version, and return an empty text when an exception is thrown.
 */
#include "platform/foundation/KeyedArchiver.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/KeyedArchiveFormat.h"
#include "platform/foundation/Log.h"

namespace fnd {

using namespace keyed_archive;

// Each coder serves a single object; depth is that object's level, with a root object at 0.
struct KeyedArchiver::State {
    explicit State(int objectDepth) : depth(objectDepth) {}

    const int depth;
    Value fields = Value::object();
};

KeyedArchiver::KeyedArchiver(int depth) : state_(std::make_unique<State>(depth)) {}

KeyedArchiver::~KeyedArchiver() = default;

namespace {

// An encodeWithCoder that throws must not take its caller down with it.
template <typename Encode> std::string guarded(Encode encode) {
    try {
        return encode();
    } catch (const std::exception& error) {
        Log::error(std::string("archiving failed: ") + error.what());
    } catch (...) {
        Log::error("archiving failed");
    }
    return {};
}

} // namespace

std::string KeyedArchiver::archivedData(const std::shared_ptr<const Archivable>& root) {
    return guarded([&] { return archiveText(encoded(root, 0)); });
}

std::string KeyedArchiver::archivedDataWithObjects(const ObjectList& list) {
    return guarded([&] { return archiveText(encodedList(list, 0)); });
}

std::string KeyedArchiver::archiveText(const Value& root) {
    Value archive = Value::object();
    archive[std::string(kArchive)] = kArchiveName;
    archive[std::string(kVersion)] = kCurrentVersion;
    archive[std::string(kRoot)] = root;
    return toJson(archive);
}

Value KeyedArchiver::encoded(const std::shared_ptr<const Archivable>& object, int depth) {
    if (!object) {
        return nullptr;
    }
    // An object that holds itself through encodeObject is written at depths 0 to 200, and the copy
    // at 201 becomes null, which ends the recursion.
    if (depth > kMaximumDepth) {
        Log::error("an archived " + object->archiveClassName() + " nests too deeply (does it hold itself?)");
        return nullptr;
    }
    KeyedArchiver coder(depth);
    object->encodeWithCoder(coder);
    Value node = Value::object();
    node[std::string(kClass)] = object->archiveClassName();
    // Taken only after encodeWithCoder has filled them; the coder is dropped on return, so they
    // can be moved out.
    node[std::string(kFields)] = std::move(coder.state_->fields);
    return node;
}

Value KeyedArchiver::encodedList(const ObjectList& list, int depth) {
    Value elements = Value::array();
    for (const auto& object : list) {
        elements.push_back(encoded(object, depth + 1));
    }
    return Value::object({{std::string(kList), std::move(elements)}});
}

// Encoding the same key twice keeps the later value; this holds for the other encode methods too.
void KeyedArchiver::encodeInt64(std::int64_t value, std::string_view key) {
    state_->fields[std::string(key)] = value;
}

// Widening to double loses nothing, so narrowing it back gives the same float.
void KeyedArchiver::encodeFloat(float value, std::string_view key) {
    state_->fields[std::string(key)] = static_cast<double>(value);
}

void KeyedArchiver::encodeDouble(double value, std::string_view key) {
    state_->fields[std::string(key)] = value;
}

void KeyedArchiver::encodeBool(bool value, std::string_view key) {
    state_->fields[std::string(key)] = value;
}

void KeyedArchiver::encodeText(std::string_view value, std::string_view key) {
    state_->fields[std::string(key)] = std::string(value);
}

void KeyedArchiver::encodeBytes(std::string_view bytes, std::string_view key) {
    state_->fields[std::string(key)] = withBytesAsText(bytesValue(bytes));
}

// The wrapper keeps a value that is itself a dictionary distinct from an object or list node.
void KeyedArchiver::encodeValue(const Value& value, std::string_view key) {
    state_->fields[std::string(key)] = Value::object({{std::string(kValue), withBytesAsText(value)}});
}

void KeyedArchiver::encodeObject(const std::shared_ptr<const Archivable>& object, std::string_view key) {
    state_->fields[std::string(key)] = encoded(object, state_->depth + 1);
}

void KeyedArchiver::encodeObjectList(const ObjectList& list, std::string_view key) {
    state_->fields[std::string(key)] = encodedList(list, state_->depth + 1);
}

void KeyedArchiver::encodeObjectDictionary(const ObjectDictionary& dictionary, std::string_view key) {
    Value members = Value::object();
    for (const auto& [name, object] : dictionary) {
        // Two levels down, like the elements of a list: encodeObjectList adds one and encodedList
        // another.
        members[name] = encoded(object, state_->depth + 2);
    }
    state_->fields[std::string(key)] = Value::object({{std::string(kDictionary), std::move(members)}});
}

} // namespace fnd
