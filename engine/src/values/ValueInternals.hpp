#pragma once

#include <atomic>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Variant.hpp"

namespace godot {
namespace detail {

struct ArrayData {
	std::atomic<int> refs{1};
	std::vector<Variant> items;
	Variant scratch; // target of out-of-range operator[]
};

// Recursive operations over nested containers. A container met again on the
// current path (it contains itself) is cut there, and nesting deeper than
// kMaxDepth is cut too, so no input can recurse without bound.
struct VariantOps {
	static constexpr size_t kMaxDepth = 512;
	struct Path {
		std::vector<std::pair<const void *, const void *>> stack;
		bool contains(const void *a, const void *b = nullptr) const;
		bool too_deep() const { return stack.size() >= kMaxDepth; }
	};
	static ArrayData *data(const Array &a) { return a._p; }
	static struct DictionaryData *data(const Dictionary &d) { return d._p; }

	static bool equal(const Variant &a, const Variant &b, Path &path);
	static uint32_t hash(const Variant &v, Path &path);
	static String stringify(const Variant &v, Path &path);
	static Variant duplicate(const Variant &v, Path &path);
	static bool array_equal(const Array &a, const Array &b, Path &path);
	static bool dict_equal(const Dictionary &a, const Dictionary &b, Path &path);
	static uint32_t array_hash(const Array &a, Path &path);
	static uint32_t dict_hash(const Dictionary &d, Path &path);
	static Array array_duplicate(const Array &a, bool deep, Path &path);
	static Dictionary dict_duplicate(const Dictionary &d, bool deep, Path &path);
	static bool key_equal(const Variant &a, const Variant &b); // == except that NaN keys match themselves
};

struct KeyHash {
	size_t operator()(const Variant &v) const { return v.hash(); }
};
struct KeyEqual {
	bool operator()(const Variant &a, const Variant &b) const { return VariantOps::key_equal(a, b); }
};

struct DictionaryEntry {
	Variant key, value;
};

// Entries are boxed so that references from operator[] survive later inserts;
// erased slots stay null until enough pile up to compact.
struct DictionaryData {
	std::atomic<int> refs{1};
	std::vector<std::unique_ptr<DictionaryEntry>> order;
	std::unordered_map<Variant, size_t, KeyHash, KeyEqual> index; // key -> slot in order
	size_t dead = 0;
	Variant nil; // returned by const operator[] for a missing key

	Variant &insert(const Variant &key);
	void compact();
};

inline uint32_t hash_mix(uint32_t h, uint32_t v) { return h ^ (v + 0x9e3779b9u + (h << 6) + (h >> 2)); }
uint32_t hash_number(double d); // equal numbers hash equal, -0 like 0

} // namespace detail
} // namespace godot
