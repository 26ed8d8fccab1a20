#pragma once

#include <cstdint>

#include "String.hpp"

namespace godot {
namespace detail {

// How values reach engine objects they only hold by pointer. Each copy of the
// value library (runtime, plug-in) has its own table, filled by its owner.
// Unset hooks mean objects are taken at face value.
struct ObjectHooks {
	uint64_t (*get_instance_id)(void *obj) = nullptr;     // 0 when unknown
	void *(*from_instance_id)(uint64_t id) = nullptr;      // nullptr once freed
	String (*to_string)(void *obj) = nullptr;              // "[Class:id]"
	bool (*reference)(void *obj) = nullptr;                // takes a reference; false when not reference-counted
	void (*unreference)(void *obj) = nullptr;              // drops one; the owner frees at zero
};

ObjectHooks &object_hooks(); // one per copy of the value library

} // namespace detail
} // namespace godot
