#pragma once

#include <cstdint>

#include "Defs.hpp"

namespace godot {

class Variant;
class Array;

namespace detail {
struct DictionaryData;
struct VariantOps;
} // namespace detail

// Variant keys to Variant values in insertion order. Copies share one
// refcounted storage, as in the engine. Keys match by Variant ==, except that
// a NaN key finds itself.
class Dictionary {
	detail::DictionaryData *_p;
	friend struct detail::VariantOps;

public:
	Dictionary();                                      // new empty storage
	Dictionary(const Dictionary &o);                   // shares o's storage
	Dictionary &operator=(const Dictionary &o);        // shares o's storage
	~Dictionary();                                     // drops one reference

	int size() const;                                  // key count
	bool empty() const;                                // true when size() == 0
	bool has(const Variant &key) const;                // key present
	bool has_all(const Array &keys) const;             // every element of keys present
	Variant get(const Variant &key, const Variant &def) const; // value, or def when missing; never inserts
	Variant get(const Variant &key) const;             // value, or nil when missing; never inserts
	Variant &operator[](const Variant &key);           // value; inserts nil at the end when missing
	const Variant &operator[](const Variant &key) const; // value; nil when missing, never inserts
	bool erase(const Variant &key);                    // true when the key was present
	Array keys() const;                                // keys in insertion order
	Array values() const;                              // values in insertion order
	void clear();                                      // removes everything
	Dictionary duplicate(bool deep = false) const;     // new storage; deep also copies nested arrays and dictionaries
	bool is_same(const Dictionary &o) const;           // same storage
	bool operator==(const Dictionary &o) const;        // same keys with equal values (deep), order ignored
	bool operator!=(const Dictionary &o) const;        // negation of ==
	uint32_t hash() const;                             // consistent with == (order ignored)
};

} // namespace godot

#include "Variant.hpp"
