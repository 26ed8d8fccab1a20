#include "ObjectHooks.hpp"

namespace godot {
namespace detail {

ObjectHooks &object_hooks() {
	static ObjectHooks hooks;
	return hooks;
}

} // namespace detail
} // namespace godot
