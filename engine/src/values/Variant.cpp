/*
 * Implements a tagged value holding scalars, math types, strings, containers or object references,
 * with its lifetime, conversions, comparison, hashing and text form. The type tag decides where
 * the payload lives: small values and the Array and Dictionary handles sit inline, larger ones are
 * owned on the heap, and an object is a pointer paired with an instance id. The constructors,
 * _copy_from, _move_from and _clear must agree on that layout for each type. Nested containers are
 * walked by VariantOps, whose Path stops cycles and extreme depth; the public operators start it
 * empty. Objects are reached through the hook table, whose entries are tested before use because
 * they may be null.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ObjectHooks.hpp"
#include "ValueInternals.hpp"

namespace godot {

using detail::VariantOps;

// These types are built by placement new in _u.raw, so one that outgrew 16 bytes must stop the
// build here instead of overrunning the storage.
static_assert(sizeof(Rect2) <= 16 && sizeof(Color) <= 16 && sizeof(Vector3) <= 16, "inline storage");
static_assert(sizeof(Array) <= 16 && sizeof(Dictionary) <= 16, "inline storage");

namespace {

// Saturates instead of wrapping: for int, 3000000000 becomes 2147483647; for unsigned types, -1
// becomes 0.
template <class T>
T clamp_int(int64_t i) {
	if (std::is_unsigned<T>::value && i < 0) return 0;
	// Unsigned types must return here. In the signed checks below, int64_t(max) of a 64-bit
	// unsigned type would be -1, and every non-negative i would look too large.
	if (std::is_unsigned<T>::value) return uint64_t(i) > uint64_t(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max() : T(i);
	if (i < int64_t(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
	if (i > int64_t(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
	return T(i);
}

// Drops the fraction toward zero, then saturates: -2.7 gives -2, and 1e30 gives the type's
// maximum. NaN and both infinities give 0, not a limit.
template <class T>
T clamp_real(double d) {
	if (!std::isfinite(d)) return 0;
	d = std::trunc(d);
	// double(max) rounds up for 64-bit types, so >= keeps the cast in range.
	if (d <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
	if (d >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
	return T(d);
}

// Shared by the integer conversion operators. Strings are parsed first and then clamped; Nil,
// vectors, containers and objects give 0.
template <class T>
T to_integer(const Variant &v) {
	switch (v.get_type()) {
		case Variant::BOOL: return bool(v) ? 1 : 0;
		// int64_t(v) reads the stored integer directly for an INT, so this does not call back into
		// to_integer.
		case Variant::INT: return clamp_int<T>(int64_t(v));
		case Variant::REAL: return clamp_real<T>(double(v));
		case Variant::STRING: return clamp_int<T>(String(v).to_int());
		default: return 0;
	}
}

// Hashes elements as Variants, in order, so an empty array gives the seed. A PoolIntArray holding
// 1 and a PoolRealArray holding 1.0 therefore collide, which is harmless because equal() tells the
// types apart.
template <class P>
uint32_t pool_hash(const P &p) {
	uint32_t h = 0x1234567u;
	for (const auto &e : p) h = detail::hash_mix(h, Variant(e).hash());
	return h;
}

template <class P>
bool pool_equal(const P &a, const P &b) {
	// The four-iterator form also compares lengths, so a shorter array is never equal to a longer
	// one it begins, and no size check is needed first.
	return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

template <class P>
String pool_string(const P &p) {
	String r = "[";
	bool first = true;
	for (const auto &e : p) {
		r += first ? "" : ", ";
		r += String(Variant(e));
		first = false;
	}
	return r + "]";
}

// Keeps a container on the path for as long as the scope lasts, so early returns in the recursive
// functions still pop it. Guards must nest strictly, since the destructor removes whatever entry
// is last. Comparisons push a pair; the other walks leave b null, which is also the default that
// contains() looks for.
struct PathGuard {
	VariantOps::Path &path;
	PathGuard(VariantOps::Path &p, const void *a, const void *b = nullptr) : path(p) { path.stack.emplace_back(a, b); }
	~PathGuard() { path.stack.pop_back(); }
};

} // namespace

namespace detail {

uint32_t hash_number(double d) {
	// Negative zero passes this test and is replaced by positive zero; their bits differ, and
	// hashing them as they are would separate two equal keys.
	if (d == 0) d = 0; // -0 == 0
	// NaN has many bit patterns. All get one hash because key_equal treats NaN keys as the same
	// key.
	if (std::isnan(d)) return 0x7ff80000u;
	uint64_t bits;
	std::memcpy(&bits, &d, sizeof(bits));
	// Both halves are needed: 1.0 has a low half of 0 and a high half of 0x3ff00000, so the low
	// half alone would not tell it from 2.0.
	return hash_mix(uint32_t(bits), uint32_t(bits >> 32));
}

// Both pointers must match, in the same order: an array met again opposite a different partner is
// still a new comparison. The scan is linear, but too_deep() keeps the stack short.
bool VariantOps::Path::contains(const void *a, const void *b) const {
	for (const auto &e : stack)
		if (e.first == a && e.second == b) return true;
	return false;
}

// Equality for the dictionary index. Plain == says NaN differs from itself, so a NaN key could be
// inserted but never found again.
bool VariantOps::key_equal(const Variant &a, const Variant &b) {
	if (a.get_type() == Variant::REAL && b.get_type() == Variant::REAL && std::isnan(a._u.r) && std::isnan(b._u.r)) return true;
	return a == b;
}

bool VariantOps::array_equal(const Array &a, const Array &b, Path &path) {
	// Shared storage is equal without looking inside, so an array holding NaN equals itself
	// although its element does not.
	if (a._p == b._p) return true;
	if (a.size() != b.size()) return false;
	// Assuming equality here is sound because the comparison further up is still running and will
	// report any real difference it finds.
	if (path.contains(a._p, b._p)) return true; // already being compared further up
	// At the depth limit the answer is unequal, so two separate arrays nested beyond 512 levels
	// differ even when their contents match.
	if (path.too_deep()) return false;
	PathGuard g(path, a._p, b._p);
	for (int i = 0; i < a.size(); i++)
		if (!equal(a._p->items[size_t(i)], b._p->items[size_t(i)], path)) return false;
	return true;
}

// Order does not matter: with equal sizes, finding each key of a in b with an equal value is
// enough. Keys match through the index, so {1: x} equals {1.0: x}.
bool VariantOps::dict_equal(const Dictionary &a, const Dictionary &b, Path &path) {
	if (a._p == b._p) return true;
	if (a.size() != b.size()) return false;
	if (path.contains(a._p, b._p)) return true;
	if (path.too_deep()) return false;
	PathGuard g(path, a._p, b._p);
	for (const auto &e : a._p->order) {
		// Erased entries leave null slots in order, so walks over it have to skip them.
		if (!e) continue;
		auto it = b._p->index.find(e->key);
		if (it == b._p->index.end() || !equal(e->value, b._p->order[it->second]->value, path)) return false;
	}
	return true;
}

// A container already on the path, or one too deep, contributes just the seed, so a
// self-containing array still gets a finite hash.
uint32_t VariantOps::array_hash(const Array &a, Path &path) {
	uint32_t h = 0xa77a1u;
	if (path.contains(a._p) || path.too_deep()) return h;
	PathGuard g(path, a._p);
	for (const Variant &v : a._p->items) h = hash_mix(h, hash(v, path));
	return h;
}

uint32_t VariantOps::dict_hash(const Dictionary &d, Path &path) {
	uint32_t h = 0xd1c7u;
	if (path.contains(d._p) || path.too_deep()) return h;
	PathGuard g(path, d._p);
	// Keys go through Variant::hash(), which starts its own path; values continue on this one.
	for (const auto &e : d._p->order)
		if (e) h += hash_mix(e->key.hash(), hash(e->value, path)); // a sum: order must not matter
	return h;
}

// Starts as a shallow copy whose nested containers are shared with a. A deep copy then replaces
// each element in r, leaving a untouched; at the depth limit the elements simply stay shared.
Array VariantOps::array_duplicate(const Array &a, bool deep, Path &path) {
	Array r;
	r._p->items = a._p->items;
	if (!deep || path.too_deep()) return r;
	PathGuard g(path, a._p);
	for (Variant &v : r._p->items) v = duplicate(v, path);
	return r;
}

// Live entries are inserted in their old order, so the copy has no empty slots. Keys are never
// duplicated, even in a deep copy; only values are.
Dictionary VariantOps::dict_duplicate(const Dictionary &d, bool deep, Path &path) {
	Dictionary r;
	bool nested = deep && !path.too_deep();
	// Pushed by hand rather than with PathGuard because a shallow copy must not touch the path;
	// the pop below has the same condition.
	if (nested) path.stack.emplace_back(d._p, nullptr);
	for (const auto &e : d._p->order)
		if (e) r._p->insert(e->key) = nested ? duplicate(e->value, path) : e->value;
	if (nested) path.stack.pop_back();
	return r;
}

// Takes the deep copy of one value. For an array a that contains itself, the result is a new array
// whose element is still the original a, not the copy. Objects are not cloned: the copy refers to
// the same one.
Variant VariantOps::duplicate(const Variant &v, Path &path) {
	// A container on the current path stays shared: copying it would never end.
	if (v._type == Variant::ARRAY) {
		const Array &a = v._in<Array>();
		return path.contains(a._p) ? v : Variant(array_duplicate(a, true, path));
	}
	if (v._type == Variant::DICTIONARY) {
		const Dictionary &d = v._in<Dictionary>();
		return path.contains(d._p) ? v : Variant(dict_duplicate(d, true, path));
	}
	return v;
}

// Different types are never equal, except INT with REAL. So true differs from 1, and an OBJECT
// holding null differs from Nil.
bool VariantOps::equal(const Variant &a, const Variant &b, Path &path) {
	if (a._type != b._type) {
		// The integer is rounded to a double here, so INT 9007199254740993 equals REAL
		// 9007199254740992.0, while two INTs are compared exactly.
		if (a._type == Variant::INT && b._type == Variant::REAL) return double(a._u.i) == b._u.r;
		if (a._type == Variant::REAL && b._type == Variant::INT) return a._u.r == double(b._u.i);
		return false;
	}
	switch (a._type) {
		case Variant::NIL: return true;
		case Variant::BOOL: return a._u.b == b._u.b;
		case Variant::INT: return a._u.i == b._u.i;
		case Variant::REAL: return a._u.r == b._u.r;
		case Variant::STRING: return a._heap<String>() == b._heap<String>();
		case Variant::VECTOR2: return a._in<Vector2>() == b._in<Vector2>();
		case Variant::RECT2: return a._in<Rect2>() == b._in<Rect2>();
		case Variant::VECTOR3: return a._in<Vector3>() == b._in<Vector3>();
		case Variant::TRANSFORM2D: return a._heap<Transform2D>() == b._heap<Transform2D>();
		case Variant::COLOR: return a._in<Color>() == b._in<Color>();
		case Variant::NODE_PATH: return a._heap<NodePath>() == b._heap<NodePath>();
		// Identity is the pointer alone, and hash() must use the same pointer to agree with it.
		case Variant::OBJECT: return a._u.o.obj == b._u.o.obj;
		case Variant::DICTIONARY: return dict_equal(a._in<Dictionary>(), b._in<Dictionary>(), path);
		case Variant::ARRAY: return array_equal(a._in<Array>(), b._in<Array>(), path);
		case Variant::POOL_INT_ARRAY: return pool_equal(a._heap<PoolIntArray>(), b._heap<PoolIntArray>());
		case Variant::POOL_REAL_ARRAY: return pool_equal(a._heap<PoolRealArray>(), b._heap<PoolRealArray>());
		case Variant::POOL_STRING_ARRAY: return pool_equal(a._heap<PoolStringArray>(), b._heap<PoolStringArray>());
		case Variant::POOL_VECTOR2_ARRAY: return pool_equal(a._heap<PoolVector2Array>(), b._heap<PoolVector2Array>());
		case Variant::POOL_COLOR_ARRAY: return pool_equal(a._heap<PoolColorArray>(), b._heap<PoolColorArray>());
		default: return false;
	}
}

// Values that equal() accepts must hash alike, or the dictionary index would miss keys; a change
// to one needs the matching change in the other. The reverse is not required: a NodePath and a
// String with the same text collide but stay different keys.
uint32_t VariantOps::hash(const Variant &v, Path &path) {
	// Components go through hash_number rather than raw bytes, so vectors that differ only in the
	// sign of a zero still hash alike.
	auto h2 = [](const Vector2 &p) { return hash_mix(hash_number(p.x), hash_number(p.y)); };
	auto h4 = [](float a, float b, float c, float d) {
		return hash_mix(hash_mix(hash_number(a), hash_number(b)), hash_mix(hash_number(c), hash_number(d)));
	};
	switch (v._type) {
		case Variant::NIL: return 0;
		case Variant::BOOL: return v._u.b ? 1 : 2;
		case Variant::INT: return hash_number(double(v._u.i)); // so INT 1 and REAL 1.0 collide, as == says
		case Variant::REAL: return hash_number(v._u.r);
		case Variant::STRING: return v._heap<String>().hash();
		case Variant::VECTOR2: return h2(v._in<Vector2>());
		case Variant::RECT2: return hash_mix(h2(v._in<Rect2>().position), h2(v._in<Rect2>().size));
		case Variant::VECTOR3: {
			const Vector3 &p = v._in<Vector3>();
			return hash_mix(hash_mix(hash_number(p.x), hash_number(p.y)), hash_number(p.z));
		}
		case Variant::TRANSFORM2D: {
			const Transform2D &t = v._heap<Transform2D>();
			return hash_mix(hash_mix(h2(t.elements[0]), h2(t.elements[1])), h2(t.elements[2]));
		}
		case Variant::COLOR: {
			const Color &c = v._in<Color>();
			return h4(c.r, c.g, c.b, c.a);
		}
		case Variant::NODE_PATH: return String(v._heap<NodePath>()).hash();
		case Variant::OBJECT: {
			// Widened to 64 bits first, because shifting a 32-bit pointer value by 32 would be
			// undefined.
			uint64_t p = uint64_t(reinterpret_cast<uintptr_t>(v._u.o.obj));
			return hash_mix(uint32_t(p), uint32_t(p >> 32));
		}
		case Variant::DICTIONARY: return dict_hash(v._in<Dictionary>(), path);
		case Variant::ARRAY: return array_hash(v._in<Array>(), path);
		case Variant::POOL_INT_ARRAY: return pool_hash(v._heap<PoolIntArray>());
		case Variant::POOL_REAL_ARRAY: return pool_hash(v._heap<PoolRealArray>());
		case Variant::POOL_STRING_ARRAY: return pool_hash(v._heap<PoolStringArray>());
		case Variant::POOL_VECTOR2_ARRAY: return pool_hash(v._heap<PoolVector2Array>());
		case Variant::POOL_COLOR_ARRAY: return pool_hash(v._heap<PoolColorArray>());
		default: return 0;
	}
}

// Strings are written without quotes, also inside containers: an array of "a", 1 and true reads
// [a, 1, True], so the text cannot be parsed back reliably.
String VariantOps::stringify(const Variant &v, Path &path) {
	switch (v._type) {
		case Variant::NIL: return "Null";
		case Variant::BOOL: return v._u.b ? "True" : "False";
		case Variant::INT: return String::num_int64(v._u.i);
		case Variant::REAL: return String::num(v._u.r);
		case Variant::STRING: return v._heap<String>();
		case Variant::VECTOR2: return String(v._in<Vector2>());
		case Variant::RECT2: {
			const Rect2 &r = v._in<Rect2>();
			return "(" + String::num(r.position.x) + ", " + String::num(r.position.y) + ", " + String::num(r.size.x) +
					", " + String::num(r.size.y) + ")";
		}
		case Variant::VECTOR3: {
			const Vector3 &p = v._in<Vector3>();
			return "(" + String::num(p.x) + ", " + String::num(p.y) + ", " + String::num(p.z) + ")";
		}
		case Variant::TRANSFORM2D: {
			const Transform2D &t = v._heap<Transform2D>();
			return String(t.elements[0]) + ", " + String(t.elements[1]) + ", " + String(t.elements[2]);
		}
		case Variant::COLOR: {
			const Color &c = v._in<Color>();
			return String::num(c.r) + "," + String::num(c.g) + "," + String::num(c.b) + "," + String::num(c.a);
		}
		case Variant::NODE_PATH: return String(v._heap<NodePath>());
		case Variant::OBJECT: {
			// as_object() gives null for an object whose id no longer resolves, so the to_string
			// hook is not called on a freed one.
			void *obj = v.as_object();
			if (!obj) return "[Object:null]";
			const detail::ObjectHooks &hooks = detail::object_hooks();
			return hooks.to_string ? hooks.to_string(obj) : "[Object:" + String::num_int64(int64_t(v._u.o.id)) + "]";
		}
		case Variant::DICTIONARY: {
			const Dictionary &d = v._in<Dictionary>();
			// Containers met again on the path or nested too deep print as a placeholder, which
			// ends the recursion.
			if (path.contains(d._p) || path.too_deep()) return "{...}";
			PathGuard g(path, d._p);
			String r = "{";
			bool first = true;
			for (const auto &e : d._p->order) {
				if (!e) continue;
				r += first ? "" : ", ";
				r += stringify(e->key, path) + ":" + stringify(e->value, path);
				first = false;
			}
			return r + "}";
		}
		case Variant::ARRAY: {
			const Array &a = v._in<Array>();
			if (path.contains(a._p) || path.too_deep()) return "[...]";
			PathGuard g(path, a._p);
			String r = "[";
			for (size_t i = 0; i < a._p->items.size(); i++) r += (i ? ", " : "") + stringify(a._p->items[i], path);
			return r + "]";
		}
		case Variant::POOL_INT_ARRAY: return pool_string(v._heap<PoolIntArray>());
		case Variant::POOL_REAL_ARRAY: return pool_string(v._heap<PoolRealArray>());
		case Variant::POOL_STRING_ARRAY: return pool_string(v._heap<PoolStringArray>());
		case Variant::POOL_VECTOR2_ARRAY: return pool_string(v._heap<PoolVector2Array>());
		case Variant::POOL_COLOR_ARRAY: return pool_string(v._heap<PoolColorArray>());
		default: return String();
	}
}

} // namespace detail

// --- lifetime ---

void Variant::_clear() {
	// _u.ptr carries no type, so each heap payload is deleted through its own type to run the
	// right destructor. Array and Dictionary live in the inline storage and need an explicit
	// destructor call instead.
	switch (_type) {
		case STRING: delete static_cast<String *>(_u.ptr); break;
		case TRANSFORM2D: delete static_cast<Transform2D *>(_u.ptr); break;
		case NODE_PATH: delete static_cast<NodePath *>(_u.ptr); break;
		case POOL_INT_ARRAY: delete static_cast<PoolIntArray *>(_u.ptr); break;
		case POOL_REAL_ARRAY: delete static_cast<PoolRealArray *>(_u.ptr); break;
		case POOL_STRING_ARRAY: delete static_cast<PoolStringArray *>(_u.ptr); break;
		case POOL_VECTOR2_ARRAY: delete static_cast<PoolVector2Array *>(_u.ptr); break;
		case POOL_COLOR_ARRAY: delete static_cast<PoolColorArray *>(_u.ptr); break;
		case DICTIONARY: _in<Dictionary>().~Dictionary(); break;
		case ARRAY: _in<Array>().~Array(); break;
		case OBJECT: {
			const detail::ObjectHooks &hooks = detail::object_hooks();
			// An object freed behind this value's back is gone: there is no reference left to drop.
			bool alive = !hooks.from_instance_id || hooks.from_instance_id(_u.o.id) == _u.o.obj;
			// Drops the reference only if this value took one, which balances the reference() call
			// made in from_object or _copy_from. Without a lookup hook the object is taken to be
			// alive.
			if (_counted && hooks.unreference && alive) hooks.unreference(_u.o.obj);
			break;
		}
		default: break;
	}
	// Back to Nil, so that clearing again releases nothing.
	_type = NIL;
	_counted = 0;
	_u.o = ObjRef{nullptr, 0};
}

// Overwrites the payload without releasing it, so this value must be new or just cleared. Heap
// payloads get their own allocation, since each value deletes its own.
void Variant::_copy_from(const Variant &o) {
	switch (o._type) {
		case STRING: _u.ptr = new String(o._heap<String>()); break;
		case TRANSFORM2D: _u.ptr = new Transform2D(o._heap<Transform2D>()); break;
		case NODE_PATH: _u.ptr = new NodePath(o._heap<NodePath>()); break;
		case POOL_INT_ARRAY: _u.ptr = new PoolIntArray(o._heap<PoolIntArray>()); break;
		case POOL_REAL_ARRAY: _u.ptr = new PoolRealArray(o._heap<PoolRealArray>()); break;
		case POOL_STRING_ARRAY: _u.ptr = new PoolStringArray(o._heap<PoolStringArray>()); break;
		case POOL_VECTOR2_ARRAY: _u.ptr = new PoolVector2Array(o._heap<PoolVector2Array>()); break;
		case POOL_COLOR_ARRAY: _u.ptr = new PoolColorArray(o._heap<PoolColorArray>()); break;
		case DICTIONARY: new (_u.raw) Dictionary(o._in<Dictionary>()); break;
		case ARRAY: new (_u.raw) Array(o._in<Array>()); break;
		case OBJECT: {
			_u.o = o._u.o;
			const detail::ObjectHooks &hooks = detail::object_hooks();
			// A copy of an uncounted reference stays uncounted, and so does one whose reference()
			// call is refused; _clear() will then not drop a reference that was never taken.
			_counted = o._counted && hooks.reference && hooks.reference(_u.o.obj) ? 1 : 0;
			break;
		}
		default: _u = o._u; break; // plain bytes: scalars, vectors, Rect2, Color
	}
	_type = o._type;
}

// As with _copy_from, this value must hold nothing on entry; o is left as Nil.
void Variant::_move_from(Variant &o) {
	switch (o._type) {
		case DICTIONARY:
		case ARRAY:
			// Array and Dictionary are real objects inside the storage, so they are copied with
			// their constructor and the source is destroyed, rather than moved as raw bytes.
			_copy_from(o);
			o._clear();
			return;
		default:
			// Heap pointers and object references change owner; the rest are plain bytes.
			_u = o._u;
			_type = o._type;
			_counted = o._counted;
			// Only the tag changes hands here: with o now Nil, its destructor cannot free the
			// pointer or drop the reference this value took over.
			o._type = NIL;
			o._counted = 0;
			return;
	}
}

Variant::Variant() { _u.o = ObjRef{nullptr, 0}; }
Variant::Variant(const Variant &o) { _copy_from(o); }
Variant &Variant::operator=(const Variant &o) {
	if (this != &o) {
		Variant keep(o); // o may live inside what _clear() releases
		_clear();
		_move_from(keep);
	}
	return *this;
}
Variant &Variant::operator=(Variant &&o) noexcept {
	if (this != &o) {
		// The value is taken out of o before anything is released, so o may be an element of the
		// very container this value holds.
		Variant keep(std::move(o));
		_clear();
		_move_from(keep);
	}
	return *this;
}

Variant::Variant(std::nullptr_t) : Variant() {}
Variant::Variant(signed int v) : _type(INT) { _u.i = v; }
Variant::Variant(unsigned int v) : _type(INT) { _u.i = v; }
Variant::Variant(int64_t v) : _type(INT) { _u.i = v; }
Variant::Variant(uint64_t v) : _type(INT) { _u.i = int64_t(v); }
Variant::Variant(float v) : _type(REAL) { _u.r = v; }
Variant::Variant(double v) : _type(REAL) { _u.r = v; }
Variant::Variant(const char *s) : _type(STRING) { _u.ptr = new String(s); }
Variant::Variant(const String &s) : _type(STRING) { _u.ptr = new String(s); }
// Vector2 does not fill the storage. Zeroing first gives the remaining bytes a defined value,
// since copies and moves of plain types take the whole union.
Variant::Variant(const Vector2 &v) : _type(VECTOR2) { _u.o = ObjRef{nullptr, 0}; new (_u.raw) Vector2(v); }
Variant::Variant(const Rect2 &v) : _type(RECT2) { new (_u.raw) Rect2(v); }
Variant::Variant(const Vector3 &v) : _type(VECTOR3) { _u.o = ObjRef{nullptr, 0}; new (_u.raw) Vector3(v); }
Variant::Variant(const Transform2D &v) : _type(TRANSFORM2D) { _u.ptr = new Transform2D(v); }
Variant::Variant(const Color &v) : _type(COLOR) { new (_u.raw) Color(v); }
Variant::Variant(const NodePath &v) : _type(NODE_PATH) { _u.ptr = new NodePath(v); }
Variant::Variant(const Dictionary &v) : _type(DICTIONARY) { new (_u.raw) Dictionary(v); }
Variant::Variant(const Array &v) : _type(ARRAY) { new (_u.raw) Array(v); }
Variant::Variant(const PoolIntArray &v) : _type(POOL_INT_ARRAY) { _u.ptr = new PoolIntArray(v); }
Variant::Variant(const PoolRealArray &v) : _type(POOL_REAL_ARRAY) { _u.ptr = new PoolRealArray(v); }
Variant::Variant(const PoolStringArray &v) : _type(POOL_STRING_ARRAY) { _u.ptr = new PoolStringArray(v); }
Variant::Variant(const PoolVector2Array &v) : _type(POOL_VECTOR2_ARRAY) { _u.ptr = new PoolVector2Array(v); }
Variant::Variant(const PoolColorArray &v) : _type(POOL_COLOR_ARRAY) { _u.ptr = new PoolColorArray(v); }

// Records the instance id now, so that as_object() can later notice the object is gone. A null
// pointer gives an OBJECT with id 0, which is not Nil but is false as a bool.
Variant Variant::from_object(void *obj) {
	const detail::ObjectHooks &hooks = detail::object_hooks();
	Variant v;
	v._type = OBJECT;
	v._u.o = ObjRef{obj, obj && hooks.get_instance_id ? hooks.get_instance_id(obj) : 0};
	v._counted = obj && hooks.reference && hooks.reference(obj) ? 1 : 0;
	return v;
}

// Looks the id up on each call and returns null once it no longer resolves. With id 0 or no lookup
// hook, the stored pointer is returned as it is.
void *Variant::as_object() const {
	if (_type != OBJECT || !_u.o.obj) return nullptr;
	const detail::ObjectHooks &hooks = detail::object_hooks();
	if (_u.o.id && hooks.from_instance_id && !hooks.from_instance_id(_u.o.id)) return nullptr;
	return _u.o.obj;
}

// Unlike as_object(), this still gives the id after the object is freed.
uint64_t Variant::object_id() const { return _type == OBJECT ? _u.o.id : 0; }

Variant::Type Variant::get_type() const { return _type; }

const char *Variant::get_type_name(Type t) {
	// Indexed by Type, so the names must follow the enum's order. Types such as Plane keep their
	// place although no constructor here makes such a value.
	static const char *const names[VARIANT_MAX] = {"Nil", "bool", "int", "float", "String", "Vector2", "Rect2",
		"Vector3", "Transform2D", "Plane", "Quat", "AABB", "Basis", "Transform", "Color", "NodePath", "RID",
		"Object", "Dictionary", "Array", "PoolByteArray", "PoolIntArray", "PoolRealArray", "PoolStringArray",
		"PoolVector2Array", "PoolVector3Array", "PoolColorArray"};
	// VARIANT_MAX and values outside the enum get an empty name instead of a read past the table.
	return t >= 0 && t < VARIANT_MAX ? names[t] : "";
}

bool Variant::is_nil() const { return _type == NIL; }

// False means zero, empty or equal to the default-constructed value. The string "0" is true
// because it is not empty, NaN is true because it differs from 0, and an object that has been
// freed is false.
bool Variant::booleanize() const {
	switch (_type) {
		case BOOL: return _u.b;
		case INT: return _u.i != 0;
		case REAL: return _u.r != 0;
		case STRING: return !_heap<String>().empty();
		case VECTOR2: return _in<Vector2>() != Vector2();
		case RECT2: return _in<Rect2>() != Rect2();
		case VECTOR3: return _in<Vector3>() != Vector3();
		case TRANSFORM2D: return _heap<Transform2D>() != Transform2D();
		case COLOR: return _in<Color>() != Color();
		case NODE_PATH: return !_heap<NodePath>().is_empty();
		case OBJECT: return as_object() != nullptr;
		case DICTIONARY: return !_in<Dictionary>().empty();
		case ARRAY: return !_in<Array>().empty();
		case POOL_INT_ARRAY: return !_heap<PoolIntArray>().empty();
		case POOL_REAL_ARRAY: return !_heap<PoolRealArray>().empty();
		case POOL_STRING_ARRAY: return !_heap<PoolStringArray>().empty();
		case POOL_VECTOR2_ARRAY: return !_heap<PoolVector2Array>().empty();
		case POOL_COLOR_ARRAY: return !_heap<PoolColorArray>().empty();
		default: return false;
	}
}

// --- conversions ---

Variant::operator bool() const { return booleanize(); }
Variant::operator signed int() const { return to_integer<int>(*this); }
// An INT must be returned directly: to_integer converts INT through this operator, so calling it
// here would recurse without end.
Variant::operator int64_t() const { return _type == INT ? _u.i : to_integer<int64_t>(*this); }
Variant::operator unsigned int() const { return to_integer<unsigned>(*this); }
Variant::operator uint64_t() const { return to_integer<uint64_t>(*this); }
Variant::operator float() const {
	// A real past the float range becomes an infinity, as the hardware would make it; the cast
	// itself is undefined for it.
	double d = double(*this);
	// 1e39 becomes infinity. NaN fails both comparisons and reaches the cast, which keeps it NaN.
	if (d > double(std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
	if (d < -double(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
	return float(d);
}
// Text is parsed; types other than bool, numbers and strings give 0.
Variant::operator double() const {
	switch (_type) {
		case BOOL: return _u.b ? 1 : 0;
		case INT: return double(_u.i);
		case REAL: return _u.r;
		case STRING: return _heap<String>().to_float();
		default: return 0;
	}
}
Variant::operator String() const {
	VariantOps::Path path;
	return VariantOps::stringify(*this, path);
}
// The math types do not convert into one another: asking for the wrong one gives a
// default-constructed value, not an error.
Variant::operator Vector2() const { return _type == VECTOR2 ? _in<Vector2>() : Vector2(); }
Variant::operator Rect2() const { return _type == RECT2 ? _in<Rect2>() : Rect2(); }
Variant::operator Vector3() const { return _type == VECTOR3 ? _in<Vector3>() : Vector3(); }
Variant::operator Transform2D() const { return _type == TRANSFORM2D ? _heap<Transform2D>() : Transform2D(); }
Variant::operator Color() const { return _type == COLOR ? _in<Color>() : Color(); }
Variant::operator NodePath() const {
	if (_type == NODE_PATH) return _heap<NodePath>();
	// Text is accepted as a path, so callers can pass a String where a NodePath is expected.
	if (_type == STRING) return NodePath(_heap<String>());
	return NodePath();
}
// On any other type the result is a new empty Dictionary with no tie to this value, so entries
// added to it are not seen here.
Variant::operator Dictionary() const { return _type == DICTIONARY ? _in<Dictionary>() : Dictionary(); }
// Each pool type is expanded into a newly built Array, so changes to the result do not reach the
// pool array held here.
Variant::operator Array() const {
	switch (_type) {
		case ARRAY: return _in<Array>();
		case POOL_INT_ARRAY: return Array(_heap<PoolIntArray>());
		case POOL_REAL_ARRAY: return Array(_heap<PoolRealArray>());
		case POOL_STRING_ARRAY: return Array(_heap<PoolStringArray>());
		case POOL_VECTOR2_ARRAY: return Array(_heap<PoolVector2Array>());
		case POOL_COLOR_ARRAY: return Array(_heap<PoolColorArray>());
		default: return Array();
	}
}
// Pool arrays convert from their own type or from an Array, not from each other: a PoolRealArray
// read as a PoolIntArray comes back empty. The four operators below follow the same rule.
Variant::operator PoolIntArray() const {
	if (_type == POOL_INT_ARRAY) return _heap<PoolIntArray>();
	return _type == ARRAY ? PoolIntArray(_in<Array>()) : PoolIntArray();
}
Variant::operator PoolRealArray() const {
	if (_type == POOL_REAL_ARRAY) return _heap<PoolRealArray>();
	return _type == ARRAY ? PoolRealArray(_in<Array>()) : PoolRealArray();
}
Variant::operator PoolStringArray() const {
	if (_type == POOL_STRING_ARRAY) return _heap<PoolStringArray>();
	return _type == ARRAY ? PoolStringArray(_in<Array>()) : PoolStringArray();
}
Variant::operator PoolVector2Array() const {
	if (_type == POOL_VECTOR2_ARRAY) return _heap<PoolVector2Array>();
	return _type == ARRAY ? PoolVector2Array(_in<Array>()) : PoolVector2Array();
}
Variant::operator PoolColorArray() const {
	if (_type == POOL_COLOR_ARRAY) return _heap<PoolColorArray>();
	return _type == ARRAY ? PoolColorArray(_in<Array>()) : PoolColorArray();
}

// Every comparison starts with an empty path; nested values go through VariantOps::equal instead
// of this operator, so that the path is carried along.
bool Variant::operator==(const Variant &o) const {
	VariantOps::Path path;
	return VariantOps::equal(*this, o, path);
}
bool Variant::operator!=(const Variant &o) const { return !(*this == o); }
uint32_t Variant::hash() const {
	VariantOps::Path path;
	return VariantOps::hash(*this, path);
}

} // namespace godot
