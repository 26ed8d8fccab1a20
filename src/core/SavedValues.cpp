#include "core/SavedValues.hpp"

#include <cmath>

namespace pelko {

bool savedNumber(const godot::Variant &value, double &out) {
    if (value.get_type() != godot::Variant::INT && value.get_type() != godot::Variant::REAL) return false;
    double d = value;
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
}

bool savedFlag(const godot::Variant &value, bool &out) {
    if (value.get_type() != godot::Variant::BOOL) return false;
    out = value;
    return true;
}

} // namespace pelko
