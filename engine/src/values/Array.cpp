/*
 * Implements a reference-counted handle to a shared list of Variants. Copying or assigning a
 * handle shares the data and adjusts refs, and the last handle deletes it, so a change made
 * through one copy shows in the others; duplicate() gives separate storage. Equality, hashing and
 * duplication hand a fresh Path to VariantOps, which uses it to cope with arrays that contain
 * themselves. ArgPointers, at the end, presents an array's elements as a null-terminated pointer
 * list.
 */
#include <algorithm>

#include "ValueInternals.hpp"

namespace godot {

using detail::VariantOps;

Array::Array() : _p(new detail::ArrayData) {}
Array::Array(const Array &o) : _p(o._p) { _p->refs++; }
Array &Array::operator=(const Array &o) {
	// The copy takes its reference before the old data is given up, so self-assignment cannot free
	// it; keep's destructor then drops the old reference.
	Array keep(o);
	std::swap(_p, keep._p);
	return *this;
}
Array::~Array() {
	if (--_p->refs == 0) delete _p;
}

void Array::_append_pool(const PoolIntArray &p) { for (int v : p) append(v); }
void Array::_append_pool(const PoolRealArray &p) { for (real_t v : p) append(v); }
void Array::_append_pool(const PoolStringArray &p) { for (const String &v : p) append(v); }
void Array::_append_pool(const PoolVector2Array &p) { for (const Vector2 &v : p) append(v); }
void Array::_append_pool(const PoolColorArray &p) { for (const Color &v : p) append(v); }

int Array::size() const { return int(_p->items.size()); }
bool Array::empty() const { return _p->items.empty(); }
// An index out of range yields a scratch slot, reset to nil on each such access, so a write there
// is lost and the array does not grow.
Variant &Array::operator[](int i) {
	if (i >= 0 && i < size()) return _p->items[size_t(i)];
	_p->scratch = Variant();
	return _p->scratch;
}
const Variant &Array::operator[](int i) const { return const_cast<Array &>(*this)[i]; }
void Array::append(const Variant &v) { _p->items.push_back(v); }
void Array::push_back(const Variant &v) { _p->items.push_back(v); }
void Array::push_front(const Variant &v) { _p->items.insert(_p->items.begin(), v); }
Variant Array::pop_front() {
	if (empty()) return Variant();
	Variant v = std::move(_p->items.front());
	_p->items.erase(_p->items.begin());
	return v;
}
Variant Array::pop_back() {
	if (empty()) return Variant();
	Variant v = std::move(_p->items.back());
	_p->items.pop_back();
	return v;
}
Variant Array::front() const { return empty() ? Variant() : _p->items.front(); }
Variant Array::back() const { return empty() ? Variant() : _p->items.back(); }
bool Array::has(const Variant &v) const { return find(v) != -1; }
int Array::find(const Variant &v, int from) const {
	for (int i = std::max(from, 0); i < size(); i++)
		if (_p->items[size_t(i)] == v) return i;
	return -1;
}
// find gives -1 when nothing matches and remove ignores it, so erasing an absent value changes
// nothing; otherwise just the first match goes.
void Array::erase(const Variant &v) { remove(find(v)); }
void Array::remove(int i) {
	if (i >= 0 && i < size()) _p->items.erase(_p->items.begin() + i);
}
void Array::insert(int i, const Variant &v) {
	if (i >= 0 && i <= size()) _p->items.insert(_p->items.begin() + i, v);
}
void Array::clear() { _p->items.clear(); }
void Array::resize(int n) { _p->items.resize(n > 0 ? size_t(n) : 0); }
Array Array::duplicate(bool deep) const {
	VariantOps::Path path;
	return VariantOps::array_duplicate(*this, deep, path);
}
void Array::invert() { std::reverse(_p->items.begin(), _p->items.end()); }
bool Array::is_same(const Array &o) const { return _p == o._p; }
bool Array::operator==(const Array &o) const {
	VariantOps::Path path;
	return VariantOps::array_equal(*this, o, path);
}
bool Array::operator!=(const Array &o) const { return !(*this == o); }
uint32_t Array::hash() const {
	VariantOps::Path path;
	return VariantOps::array_hash(*this, path);
}

} // namespace godot

namespace godot {

// The pointers lead into args itself, so they go stale once that array is resized or released. One
// extra slot holds the null terminator: 9 arguments take 10 entries in _big.
ArgPointers::ArgPointers(const Array &args) : _ptrs(_small), _n(args.size()) {
	if (_n > 8) {
		_big.resize(size_t(_n) + 1);
		_ptrs = _big.data();
	}
	for (int i = 0; i < _n; ++i) _ptrs[i] = &args[i];
	_ptrs[_n] = nullptr;
}

} // namespace godot
