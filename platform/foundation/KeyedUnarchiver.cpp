/*
 * Turns the text of a keyed archive back into objects. archivedRoot parses the text and checks its
 * envelope, then decoded finds the factory for a node's class name and hands it a coder over that
 * node's fields. The factory pulls its fields through the decode calls, and those for objects,
 * lists and dictionaries lead back into decoded one or two levels deeper. Factories live in one
 * registry shared by all threads, so a class has to be registered before an archive naming it is
 * read.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/foundation/KeyedArchiveFormat.h"
#include "platform/foundation/Log.h"

namespace fnd {

using namespace keyed_archive;

namespace {

// The mutex guards the map. std::less<> lets find take a string_view without building a
// std::string first.
struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, KeyedUnarchiver::Factory, std::less<>> factories;
};

// Built on first use, so registerClass also works from static initialisers in other source files,
// whatever order they run in.
ClassRegistry& classRegistry() {
    static ClassRegistry registry;
    return registry;
}

// Returns a copy, so the lock is released before the factory runs. A factory that decodes nested
// objects comes back here on the same thread, and locking a std::mutex twice would deadlock.
KeyedUnarchiver::Factory factoryFor(std::string_view className) {
    ClassRegistry& registry = classRegistry();
    std::scoped_lock lock(registry.mutex);
    const auto found = registry.factories.find(className);
    return found == registry.factories.end() ? nullptr : found->second;
}

// The one member of a tagged node, or nullptr when `node` is not that tag.
const Value* tagged(const Value& node, std::string_view tag) {
    if (!node.is_object() || node.size() != 1) {
        return nullptr;
    }
    return member(node, tag);
}

std::optional<Value> archivedRoot(std::string_view data) {
    std::string problem = "not an archive";
    auto archive = parseJson(data, &problem);
    if (!archive || textForKey(*archive, kArchive) != kArchiveName || !member(*archive, kRoot)) {
        Log::error("cannot read a keyed archive: " + problem);
        return std::nullopt;
    }
    // Only a version above kCurrentVersion is refused; the current one and lower ones go on to be
    // decoded.
    if (const auto version = integerForKey(*archive, kVersion); version > kCurrentVersion) {
        Log::error("a keyed archive of version " + std::to_string(version) + " is newer than this program");
        return std::nullopt;
    }
    // The root was found above, so the subscript does not insert a new member. Moving the subtree
    // out spares a deep copy of the whole archive.
    return std::move((*archive)[std::string(kRoot)]);
}

} // namespace

// A decode already under way keeps the factory copy it fetched; a replacement takes effect from
// the next lookup.
void KeyedUnarchiver::registerClass(std::string className, Factory factory) {
    ClassRegistry& registry = classRegistry();
    std::scoped_lock lock(registry.mutex);
    registry.factories.insert_or_assign(std::move(className), std::move(factory));
}

// Keeps a reference to the fields, not a copy, so a coder must not outlive the parsed tree. The
// static entry points hold the root until decoding ends, and a factory must not keep its coder
// after returning.
KeyedUnarchiver::KeyedUnarchiver(const Value& fields, int depth) : fields_(fields), depth_(depth) {}

std::shared_ptr<Archivable> KeyedUnarchiver::unarchive(std::string_view data) {
    const auto root = archivedRoot(data);
    if (!root) {
        return nullptr;
    }
    if (tagged(*root, kList)) {
        Log::error("a keyed archive holds a list where one object was expected");
        return nullptr;
    }
    return decoded(*root, 0);
}

// nullopt means the archive could not be read or holds no list, while an empty vector can also
// come from a list whose elements all failed to decode.
std::optional<std::vector<std::shared_ptr<Archivable>>>
KeyedUnarchiver::unarchiveList(std::string_view data) {
    const auto root = archivedRoot(data);
    if (!root) {
        return std::nullopt;
    }
    if (!tagged(*root, kList)) {
        Log::error("a keyed archive holds no list where a list was expected");
        return std::nullopt;
    }
    return decodedList(*root, 0);
}

std::shared_ptr<Archivable> KeyedUnarchiver::decoded(const Value& node, int depth) {
    // A JSON null gives a null pointer without a log line, unlike the malformed nodes below.
    if (node.is_null()) {
        return nullptr;
    }
    const Value* fields = member(node, kFields);
    const std::string className = textForKey(node, kClass);
    if (!node.is_object() || className.empty() || !fields || !fields->is_object()) {
        Log::error("a keyed archive holds something that is not an object where an object was expected");
        return nullptr;
    }
    // Bounds the recursion between decoded and the factories, which corrupt data could otherwise
    // drive until the stack overflows. The root has depth 0, and an object exactly at
    // kMaximumDepth is still decoded.
    if (depth > kMaximumDepth) {
        Log::error("a keyed archive nests objects too deeply");
        return nullptr;
    }
    const Factory factory = factoryFor(className);
    if (!factory) {
        Log::error("a keyed archive holds an object of the unknown class " + className);
        return nullptr;
    }
    KeyedUnarchiver coder(*fields, depth);
    // A throwing factory costs only its own object: the caller sees null, and a surrounding list
    // carries on with its next element.
    try {
        return factory(coder);
    } catch (const std::exception& error) {
        Log::error("an archived " + className + " could not be decoded: " + error.what());
    } catch (...) {
        Log::error("an archived " + className + " could not be decoded");
    }
    return nullptr;
}

std::vector<std::shared_ptr<Archivable>> KeyedUnarchiver::decodedList(const Value& node, int depth) {
    std::vector<std::shared_ptr<Archivable>> list;
    const Value* elements = tagged(node, kList);
    if (!elements || !elements->is_array()) {
        return list;
    }
    for (const Value& element : *elements) {
        // Null and undecodable elements are dropped, so positions can shift: from [A, null, B]
        // comes a list of two with B at index 1.
        if (auto object = decoded(element, depth + 1)) {
            list.push_back(std::move(object));
        }
    }
    return list;
}

// Reached from castOrReport when the dynamic cast fails; the object itself supplies the class name
// for the report.
void KeyedUnarchiver::reportUnexpectedClass(const Archivable& object) {
    Log::error("an archived " + object.archiveClassName() + " is not of the class that was expected");
}

const Value* KeyedUnarchiver::field(std::string_view key) const {
    return member(fields_, key);
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const {
    return field(key) != nullptr;
}

namespace {

// A scalar field; a plain value stored with encodeValue reads as well.
const Value* scalar(const Value* node) {
    if (node == nullptr) {
        return nullptr;
    }
    if (const Value* inner = tagged(*node, kValue)) {
        return inner;
    }
    return node;
}

} // namespace

// A missing key and a stored 0 look alike here; containsValueForKey tells them apart.
std::int64_t KeyedUnarchiver::decodeInt64(std::string_view key) const {
    const Value* node = scalar(field(key));
    return node ? integerValue(*node, 0) : 0;
}

float KeyedUnarchiver::decodeFloat(std::string_view key) const {
    return static_cast<float>(decodeDouble(key));
}

double KeyedUnarchiver::decodeDouble(std::string_view key) const {
    const Value* node = scalar(field(key));
    return node ? doubleValue(*node, 0.0) : 0.0;
}

bool KeyedUnarchiver::decodeBool(std::string_view key) const {
    const Value* node = scalar(field(key));
    return node ? flagValue(*node, false) : false;
}

std::string KeyedUnarchiver::decodeText(std::string_view key) const {
    const Value* node = scalar(field(key));
    return node ? textValue(*node).value_or(std::string()) : std::string();
}

// Reads the field directly and not through scalar, so a kValue wrapper is not taken off here.
std::string KeyedUnarchiver::decodeBytes(std::string_view key) const {
    const Value* node = field(key);
    if (node == nullptr) {
        return {};
    }
    return bytesOf(withTextAsBytes(*node)).value_or(std::string());
}

// A kValue wrapper is taken off and its content returned. Any other JSON object, such as an
// archived object, list or dictionary, reads as null.
Value KeyedUnarchiver::decodeValue(std::string_view key) const {
    const Value* node = field(key);
    if (node == nullptr) {
        return nullptr;
    }
    if (const Value* inner = tagged(*node, kValue)) {
        return withTextAsBytes(*inner);
    }
    // Scalars encoded with the typed calls read as values too.
    return node->is_object() ? Value(nullptr) : *node;
}

std::shared_ptr<Archivable> KeyedUnarchiver::decodeObject(std::string_view key) const {
    const Value* node = field(key);
    return node ? decoded(*node, depth_ + 1) : nullptr;
}

std::vector<std::shared_ptr<Archivable>> KeyedUnarchiver::decodeList(std::string_view key) const {
    const Value* node = field(key);
    return node ? decodedList(*node, depth_ + 1) : std::vector<std::shared_ptr<Archivable>>();
}

std::map<std::string, std::shared_ptr<Archivable>>
KeyedUnarchiver::decodeDictionary(std::string_view key) const {
    std::map<std::string, std::shared_ptr<Archivable>> dictionary;
    const Value* node = field(key);
    const Value* members = node ? tagged(*node, kDictionary) : nullptr;
    // A missing key, another kind of node and a malformed dictionary all give an empty map,
    // without a log line.
    if (!members || !members->is_object()) {
        return dictionary;
    }
    for (const auto& [name, element] : members->items()) {
        // Two levels down, as for list elements: decodeList passes depth_ + 1 and decodedList adds
        // one more. In an object at depth 3, the elements of both are decoded at depth 5.
        if (auto object = decoded(element, depth_ + 2)) {
            dictionary.emplace(name, std::move(object));
        }
    }
    return dictionary;
}

} // namespace fnd
