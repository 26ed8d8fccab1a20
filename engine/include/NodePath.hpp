#pragma once

#include <type_traits>
#include <vector>

#include "String.hpp"

namespace godot {

// A parsed "a/b/c:prop:sub" path. Empty segments ("a//b", trailing '/') are dropped.
class NodePath {
	std::vector<String> _names;
	std::vector<String> _subnames;
	bool _absolute = false;

	void _parse(const String &path);

public:
	NodePath() = default;                             // empty
	// A template so that a Variant argument picks Variant::operator NodePath alone.
	template <class S, std::enable_if_t<std::is_same<S, String>::value, int> = 0>
	NodePath(const S &path) { _parse(path); }         // parses path
	NodePath(const char *path);                       // parses path

	int get_name_count() const;                       // node names before the first ':'
	String get_name(int i) const;                     // i-th name; "" when out of range
	int get_subname_count() const;                    // ':'-separated property names
	String get_subname(int i) const;                  // i-th subname; "" when out of range
	String get_concatenated_subnames() const;         // subnames joined with ':'
	bool is_absolute() const;                         // the text started with '/'
	bool is_empty() const;                            // no names and no subnames
	operator String() const;                          // normalised text: "/root/a", "a/b", "a:x:y", ":x"
	bool operator==(const NodePath &o) const;         // same absoluteness, names and subnames
	bool operator!=(const NodePath &o) const;         // negation of ==
};

} // namespace godot
