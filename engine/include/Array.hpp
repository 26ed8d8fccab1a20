#pragma once

#include <type_traits>
#include <utility>

#include "Defs.hpp"

namespace godot {

class Variant;
class PoolIntArray;
class PoolRealArray;
class PoolStringArray;
class PoolVector2Array;
class PoolColorArray;

namespace detail {
struct ArrayData;
struct VariantOps;
template <class T> struct IsPoolArray : std::false_type {};
template <> struct IsPoolArray<PoolIntArray> : std::true_type {};
template <> struct IsPoolArray<PoolRealArray> : std::true_type {};
template <> struct IsPoolArray<PoolStringArray> : std::true_type {};
template <> struct IsPoolArray<PoolVector2Array> : std::true_type {};
template <> struct IsPoolArray<PoolColorArray> : std::true_type {};
} // namespace detail

// A list of Variants. Copies share one refcounted storage, as in the engine.
class Array {
	detail::ArrayData *_p;
	friend struct detail::VariantOps;

	void _append_pool(const PoolIntArray &p);
	void _append_pool(const PoolRealArray &p);
	void _append_pool(const PoolStringArray &p);
	void _append_pool(const PoolVector2Array &p);
	void _append_pool(const PoolColorArray &p);

public:
	Array();                                   // new empty storage
	Array(const Array &o);                     // shares o's storage
	Array &operator=(const Array &o);          // shares o's storage
	~Array();                                  // drops one reference
	// A template so that a Variant argument picks Variant::operator Array alone.
	template <class P, std::enable_if_t<detail::IsPoolArray<P>::value, int> = 0>
	Array(const P &pool) : Array() { _append_pool(pool); } // new storage holding the pool's elements

	template <class... Args>
	static Array make(Args &&...args) {        // new array of the arguments, each made a Variant
		Array a;
		(a.append(Variant(std::forward<Args>(args))), ...);
		return a;
	}

	int size() const;                          // element count
	bool empty() const;                        // true when size() == 0
	Variant &operator[](int i);                // element i; out of range gives a scratch nil, never UB
	const Variant &operator[](int i) const;    // element i; nil when out of range
	void append(const Variant &v);             // adds at the end
	void push_back(const Variant &v);          // adds at the end
	void push_front(const Variant &v);         // adds at the start
	Variant pop_front();                       // removes and returns the first; nil when empty
	Variant pop_back();                        // removes and returns the last; nil when empty
	Variant front() const;                     // the first; nil when empty
	Variant back() const;                      // the last; nil when empty
	bool has(const Variant &v) const;          // find(v) != -1
	int find(const Variant &v, int from = 0) const; // first index >= from holding an equal value, or -1
	void erase(const Variant &v);              // removes the first equal element
	void remove(int i);                        // removes element i; ignored when out of range
	void insert(int i, const Variant &v);      // i in 0..size(); else ignored
	void clear();                              // removes everything
	void resize(int n);                        // new elements are nil
	Array duplicate(bool deep = false) const;  // new storage; deep also copies nested arrays and dictionaries
	void invert();                             // reverses the order
	bool is_same(const Array &o) const;        // same storage
	bool operator==(const Array &o) const;     // same length and equal elements (deep)
	bool operator!=(const Array &o) const;     // negation of ==
	uint32_t hash() const;                     // consistent with ==
};

} // namespace godot

#include "Variant.hpp"
