#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

#include "Color.hpp"
#include "Defs.hpp"
#include "String.hpp"
#include "Vector2.hpp"

namespace godot {

class Array;

namespace detail {

// Shared body of the pool types: value semantics, every access bounds-checked.
template <class T>
class PoolVector {
protected:
	std::vector<T> _v;

public:
	typedef T value_type;

	int size() const { return int(_v.size()); }                     // element count
	bool empty() const { return _v.empty(); }                       // true when size() == 0
	void append(const T &v) { _v.push_back(v); }                    // adds at the end
	void push_back(const T &v) { _v.push_back(v); }                 // adds at the end
	T operator[](int i) const { return i >= 0 && i < size() ? _v[size_t(i)] : T(); } // copy of element i; T() when out of range
	void set(int i, const T &v) { if (i >= 0 && i < size()) _v[size_t(i)] = v; }    // replaces element i; ignored when out of range
	void resize(int n) { _v.resize(n > 0 ? size_t(n) : 0); }        // new elements are T()
	void remove(int i) { if (i >= 0 && i < size()) _v.erase(_v.begin() + i); }      // ignored when out of range
	void insert(int i, const T &v) { if (i >= 0 && i <= size()) _v.insert(_v.begin() + i, v); } // 0..size(); else ignored
	void invert() { std::reverse(_v.begin(), _v.end()); }          // reverses the order
	typename std::vector<T>::iterator begin() { return _v.begin(); }             // for range-for
	typename std::vector<T>::iterator end() { return _v.end(); }                 // for range-for
	typename std::vector<T>::const_iterator begin() const { return _v.begin(); } // for range-for
	typename std::vector<T>::const_iterator end() const { return _v.end(); }     // for range-for
};

template <class A>
using IfArray = std::enable_if_t<std::is_same<A, Array>::value, int>;

} // namespace detail

// The Array constructors are templates so that a Variant argument picks the
// Variant's own pool conversion instead of being ambiguous with operator Array.

class PoolIntArray : public detail::PoolVector<int> {
	void _assign(const Array &a);

public:
	PoolIntArray() = default;                                                 // empty
	template <class A, detail::IfArray<A> = 0> PoolIntArray(const A &a) { _assign(a); } // each element as int
};

class PoolRealArray : public detail::PoolVector<real_t> {
	void _assign(const Array &a);

public:
	PoolRealArray() = default;                                                // empty
	template <class A, detail::IfArray<A> = 0> PoolRealArray(const A &a) { _assign(a); } // each element as real_t
};

class PoolStringArray : public detail::PoolVector<String> {
	void _assign(const Array &a);

public:
	PoolStringArray() = default;                                              // empty
	template <class A, detail::IfArray<A> = 0> PoolStringArray(const A &a) { _assign(a); } // each element as String
};

class PoolVector2Array : public detail::PoolVector<Vector2> {
	void _assign(const Array &a);

public:
	PoolVector2Array() = default;                                             // empty
	template <class A, detail::IfArray<A> = 0> PoolVector2Array(const A &a) { _assign(a); } // non-Vector2 elements become (0, 0)
};

class PoolColorArray : public detail::PoolVector<Color> {
	void _assign(const Array &a);

public:
	PoolColorArray() = default;                                               // empty
	template <class A, detail::IfArray<A> = 0> PoolColorArray(const A &a) { _assign(a); } // non-Color elements become Color()
};

} // namespace godot

#include "Variant.hpp"
