#include "core/SavedValues.hpp"

#include <cmath>
#include <limits>

namespace pelko {

bool savedNumber(const godot::Variant &value, double &out) {
    if (value.get_type() != godot::Variant::INT && value.get_type() != godot::Variant::REAL) return false;
    double d = value;
    // The fields are engine reals: a number past their range would turn infinite on the way in.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
    out = d;
    return true;
}

bool savedFlag(const godot::Variant &value, bool &out) {
    if (value.get_type() != godot::Variant::BOOL) return false;
    out = value;
    return true;
}

} // namespace pelko
