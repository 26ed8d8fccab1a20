/*
 * Parses a text path into node names and subnames and rebuilds text from them. The first colon
 * ends the names, which are split at '/', and what follows is split at ':', so
 * "/root/a:position:x" gives an absolute path with root and a, then position and x. Comparison
 * works on these parts, so spellings that parse alike are equal.
 */
#include "NodePath.hpp"

namespace godot {

namespace {
// Empty pieces are dropped, so "a//b" and "a/b/" both give a and b. Pieces are appended; out is
// not cleared.
void split_into(const String &text, char sep, std::vector<String> &out) {
	const std::string &s = text.std_str();
	size_t from = 0;
	while (from <= s.size()) {
		size_t at = s.find(sep, from);
		if (at == std::string::npos) at = s.size();
		if (at > from) out.push_back(String(s.substr(from, at - from)));
		from = at + 1;
	}
}
} // namespace

void NodePath::_parse(const String &path) {
	_absolute = path.begins_with("/");
	int colon = path.find(":");
	split_into(colon < 0 ? path : path.substr(0, colon), '/', _names);
	if (colon >= 0) split_into(path.substr(colon + 1), ':', _subnames);
}

NodePath::NodePath(const char *path) { _parse(String(path)); }

int NodePath::get_name_count() const { return int(_names.size()); }
String NodePath::get_name(int i) const { return i >= 0 && i < get_name_count() ? _names[size_t(i)] : String(); }
int NodePath::get_subname_count() const { return int(_subnames.size()); }
String NodePath::get_subname(int i) const { return i >= 0 && i < get_subname_count() ? _subnames[size_t(i)] : String(); }
String NodePath::get_concatenated_subnames() const {
	String r;
	for (size_t i = 0; i < _subnames.size(); i++) r += (i ? ":" : "") + _subnames[i];
	return r;
}
bool NodePath::is_absolute() const { return _absolute; }
// A bare "/" counts as empty here although is_absolute() is true for it.
bool NodePath::is_empty() const { return _names.empty() && _subnames.empty(); }
NodePath::operator String() const {
	String r = _absolute ? "/" : "";
	for (size_t i = 0; i < _names.size(); i++) r += (i ? "/" : "") + _names[i];
	for (const String &s : _subnames) r += ":" + s;
	return r;
}
bool NodePath::operator==(const NodePath &o) const {
	return _absolute == o._absolute && _names == o._names && _subnames == o._subnames;
}
bool NodePath::operator!=(const NodePath &o) const { return !(*this == o); }

} // namespace godot
