#pragma once
// Resources by res:// path: the data directory behind the paths, one loader per file extension,
// and the cache that keeps a path to one object for as long as anything holds that object.

#include "runtime/Resource.hpp"

#include <string>

namespace eng {

// The directory that res:// names; the runner and tests point it at a data directory.
void set_resource_root(const std::string &dir);
const std::string &resource_root();

// Checks a res:// path and finds its file: the normalised path ("res://a/b.tscn") and the file
// under the root. False, with the reason in *error, for other schemes, "..", and absolute parts.
bool resolve_resource_path(const std::string &path, std::string *normalized, std::string *file, std::string *error);

// A path relative to the directory of a res:// file ("coin.tscn" next to "res://a/b.tscn"), or
// the path itself when it is already a res:// path.
std::string resource_path_relative_to(const std::string &base, const std::string &path);

// Loads a resource; null (and an engine error) for a path that is refused, missing or broken, or
// whose resource is not of the hinted class. With the cache allowed, a path loaded again while its
// object is alive gives the same object; no_cache always builds a new one and leaves the cache be.
Ref<Resource> load_resource(const std::string &path, const std::string &type_hint = "", bool no_cache = false);
bool resource_exists(const std::string &path, const std::string &type_hint = "");

// A loader receives the normalised path and the file behind it, writes its own engine errors and
// answers null on failure. One per extension (without the dot); a later one replaces the earlier.
using ResourceFormatLoader = Ref<Resource> (*)(const std::string &path, const std::string &file);
void register_resource_loader(const std::string &extension, ResourceFormatLoader loader);

// The whole file behind a resource, for the loaders; false (and an engine error) when unreadable.
bool read_resource_file(const std::string &path, const std::string &file, std::string &out);

} // namespace eng
