/*
 * Declares the wrapper for engine objects that expose a reference count.
 */
#pragma once

#include "Object.hpp"

namespace godot {

class Reference : public Object {
public:
    static const char *___get_class_name() { return "Reference"; }
    int get_reference_count() const;
};

} // namespace godot
