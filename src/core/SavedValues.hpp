#pragma once
// Values read back from a saved game, which is outside input: a value of the wrong shape reads as
// absent and leaves the field it was meant for untouched.

#include <Godot.hpp>

namespace pelko {

// A record's number: false (and `out` untouched) for anything but a finite integer or real within
// the range of an engine real, so a string, a NaN or a huge number in a saved game never reaches a
// position or a timer.
bool savedNumber(const godot::Variant &value, double &out);

// A record's truth value: false (and `out` untouched) for anything but a truth value.
bool savedFlag(const godot::Variant &value, bool &out);

} // namespace pelko
