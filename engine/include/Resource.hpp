#pragma once

#include "Reference.hpp"

namespace godot {

class Resource : public Reference {
public:
    static const char *___get_class_name() { return "Resource"; }
    String get_path() const; // the res:// path it was loaded from, or ""
};

} // namespace godot
