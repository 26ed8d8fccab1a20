#pragma once
// The engine's table of names: each distinct name gets a small id once, for the life of the
// process. The plug-in interface hands the ids out, so that the bindings can name a method once
// and the engine then finds it by comparing ids rather than hashing and comparing text.

#include <cstdint>
#include <string>

namespace eng {
namespace names {

uint32_t intern(const std::string &name);
// The text of an id, stable for the life of the process; "" for an id never handed out.
const std::string &text(uint32_t id);

} // namespace names
} // namespace eng
