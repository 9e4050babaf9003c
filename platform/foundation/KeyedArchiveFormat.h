#pragma once

#include <string_view>

// The layout shared by KeyedArchiver and KeyedUnarchiver:
//   {"$archive": "velmora-keyed", "$version": 1, "$root": node}
// where a node is null, a scalar (integers, doubles, flags, texts), or a
// dictionary tagged by its one member:
//   {"$class": name, "$fields": {key: node, ...}}   an object
//   {"$list": [node, ...]}                          a list of objects
//   {"$dict": {key: node, ...}}                     a dictionary of objects
//   {"$value": value}                               a plain value
//   {"$bytes": base64}                              bytes
namespace fnd::keyed_archive {

inline constexpr std::string_view kArchive = "$archive";
inline constexpr std::string_view kArchiveName = "velmora-keyed";
inline constexpr std::string_view kVersion = "$version";
inline constexpr int kCurrentVersion = 1;
inline constexpr std::string_view kRoot = "$root";
inline constexpr std::string_view kClass = "$class";
inline constexpr std::string_view kFields = "$fields";
inline constexpr std::string_view kList = "$list";
inline constexpr std::string_view kDictionary = "$dict";
inline constexpr std::string_view kValue = "$value";

// Deeper object graphs are cut off (stored as null): they can only come from
// an object that holds itself.
inline constexpr int kMaximumDepth = 200;

} // namespace fnd::keyed_archive
