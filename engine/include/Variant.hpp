#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <vector>

#include "Array.hpp"
#include "Color.hpp"
#include "Defs.hpp"
#include "Dictionary.hpp"
#include "NodePath.hpp"
#include "PoolArrays.hpp"
#include "Rect2.hpp"
#include "String.hpp"
#include "Transform2D.hpp"
#include "Vector2.hpp"
#include "Vector3.hpp"

namespace godot {

class Object;

// A tagged value. Conversions are total: a value of another type converts to
// the target's zero/empty/identity value, never to UB.
class Variant {
public:
	// Numeric values are part of the C boundary: never renumber.
	enum Type {
		NIL,
		BOOL,
		INT,
		REAL,
		STRING,
		VECTOR2,
		RECT2,
		VECTOR3,
		TRANSFORM2D,
		PLANE,
		QUAT,
		AABB,
		BASIS,
		TRANSFORM,
		COLOR,
		NODE_PATH,
		_RID,
		OBJECT,
		DICTIONARY,
		ARRAY,
		POOL_BYTE_ARRAY,
		POOL_INT_ARRAY,
		POOL_REAL_ARRAY,
		POOL_STRING_ARRAY,
		POOL_VECTOR2_ARRAY,
		POOL_VECTOR3_ARRAY,
		POOL_COLOR_ARRAY,
		VARIANT_MAX
	};

private:
	struct ObjRef {
		void *obj;
		uint64_t id;
	};
	// Small values live inline; String, NodePath, Transform2D and pools on the heap.
	union Storage {
		bool b;
		int64_t i;
		double r;
		void *ptr;
		ObjRef o;
		alignas(8) unsigned char raw[16];
	};

	Type _type = NIL;
	uint32_t _counted = 0; // OBJECT: this Variant holds one reference
	Storage _u;

	friend struct detail::VariantOps;

	void _clear();
	void _copy_from(const Variant &o);
	void _move_from(Variant &o);
	template <class T> T &_in() { return *std::launder(reinterpret_cast<T *>(_u.raw)); }
	template <class T> const T &_in() const { return *std::launder(reinterpret_cast<const T *>(_u.raw)); }
	template <class T> T &_heap() const { return *static_cast<T *>(_u.ptr); }

public:
	Variant();                             // nil
	Variant(const Variant &o);             // copy; arrays and dictionaries stay shared
	Variant(Variant &&o) noexcept {        // steals; o becomes nil
		if (o._type == DICTIONARY || o._type == ARRAY) {
			_move_from(o);
			return;
		}
		// Heap pointers and object references change owner; the rest are plain bytes.
		_u = o._u;
		_type = o._type;
		_counted = o._counted;
		o._type = NIL;
		o._counted = 0;
	}
	Variant &operator=(const Variant &o);  // copy
	Variant &operator=(Variant &&o) noexcept; // steals; o becomes nil
	~Variant() {
		// Scalars and inline values own nothing: skip the out-of-line release on the hot paths.
		if (_type > REAL && _type != VECTOR2 && _type != RECT2 && _type != VECTOR3 && _type != COLOR) _clear();
	}

	Variant(std::nullptr_t);               // nil
	// Only a real bool reaches BOOL: a stray pointer must not turn into one.
	template <class T, std::enable_if_t<std::is_same<T, bool>::value, int> = 0>
	Variant(T b) : _type(BOOL) { _u.i = 0; _u.b = b; } // BOOL
	Variant(signed int v);                 // INT
	Variant(unsigned int v);               // INT
	Variant(int64_t v);                    // INT
	Variant(uint64_t v);                   // INT (values above INT64_MAX wrap, as in the engine)
	Variant(float v);                      // REAL
	Variant(double v);                     // REAL
	Variant(const char *s);                // STRING; nullptr gives ""
	Variant(const String &s);              // STRING
	Variant(const Vector2 &v);             // VECTOR2
	Variant(const Rect2 &v);               // RECT2
	Variant(const Vector3 &v);             // VECTOR3
	Variant(const Transform2D &v);         // TRANSFORM2D
	Variant(const Color &v);               // COLOR
	Variant(const NodePath &v);            // NODE_PATH
	Variant(const Dictionary &v);          // DICTIONARY, sharing v
	Variant(const Array &v);               // ARRAY, sharing v
	Variant(const PoolIntArray &v);        // POOL_INT_ARRAY
	Variant(const PoolRealArray &v);       // POOL_REAL_ARRAY
	Variant(const PoolStringArray &v);     // POOL_STRING_ARRAY
	Variant(const PoolVector2Array &v);    // POOL_VECTOR2_ARRAY
	Variant(const PoolColorArray &v);      // POOL_COLOR_ARRAY
	Variant(const Object *o);              // OBJECT; defined by the plug-in bindings, not here

	static Variant from_object(void *obj); // OBJECT holding obj and its instance id; references it when refcounted
	void *as_object() const;               // the object; nullptr when not OBJECT, null, or freed
	uint64_t object_id() const;            // the stored instance id; 0 when not OBJECT

	Type get_type() const;                 // the tag
	static const char *get_type_name(Type t); // "Nil", "bool", "int", ...; "" when out of range
	bool is_nil() const;                   // get_type() == NIL
	bool booleanize() const;               // the truth value (see operator bool)

	operator bool() const;                 // false for nil, zero, empty and default values and null/freed objects
	operator signed int() const;           // numbers truncated toward zero and clamped; NaN/inf 0; strings via to_int
	operator int64_t() const;              // as operator int
	operator unsigned int() const;         // as operator int, clamped at 0
	operator uint64_t() const;             // as operator int, clamped at 0
	operator float() const;                // numbers; strings via to_float; else 0
	operator double() const;               // numbers; strings via to_float; else 0
	operator String() const;               // text form ("Null", "True", "(1, 2)", "[1, a]", "{k:v}", ...)
	operator Vector2() const;              // VECTOR2, else (0, 0)
	operator Rect2() const;                // RECT2, else Rect2()
	operator Vector3() const;              // VECTOR3, else (0, 0, 0)
	operator Transform2D() const;          // TRANSFORM2D, else identity
	operator Color() const;                // COLOR, else Color()
	operator NodePath() const;             // NODE_PATH; STRING parsed; else empty
	operator Dictionary() const;           // DICTIONARY shared; else a new empty one
	operator Array() const;                // ARRAY shared; pools as a new array; else a new empty one
	operator PoolIntArray() const;         // same type; ARRAY converted element-wise; else empty
	operator PoolRealArray() const;        // same type; ARRAY converted element-wise; else empty
	operator PoolStringArray() const;      // same type; ARRAY converted element-wise; else empty
	operator PoolVector2Array() const;     // same type; ARRAY converted element-wise; else empty
	operator PoolColorArray() const;       // same type; ARRAY converted element-wise; else empty
	operator Object *() const;             // defined by the plug-in bindings, not here

	bool operator==(const Variant &o) const; // same type by value (containers deep), INT vs REAL numerically, objects by pointer
	bool operator!=(const Variant &o) const; // negation of ==
	uint32_t hash() const;                   // consistent with ==
};

// The argument vector of a call made from an array: pointers to its elements (kept on the stack
// for the usual handful), ended by a null pointer.
class ArgPointers {
public:
	explicit ArgPointers(const Array &args);
	const Variant **data() { return _ptrs; }
	int size() const { return _n; }

private:
	const Variant *_small[9];
	std::vector<const Variant *> _big;
	const Variant **_ptrs;
	int _n;
};

static_assert(sizeof(Variant) <= 24, "Variant crosses the C boundary by value: keep it small");

} // namespace godot

namespace std {
template <>
struct hash<godot::Variant> {
	size_t operator()(const godot::Variant &v) const noexcept { return v.hash(); }
};
} // namespace std
