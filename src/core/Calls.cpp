/*
 * Implements the small call helpers and a process-wide random generator whose single state word is
 * shared by its callers.
 */
#include "core/Calls.hpp"

#include <cstdio>

namespace pelko {

godot::Object *asObject(const godot::Variant &v) { return godot::Object::___get_from_variant(v); }

godot::String asText(const godot::Variant &v) {
    return v.get_type() == godot::Variant::STRING ? godot::String(v) : godot::String();
}

bool hookAvailable(godot::Object *script, const Hook &hook) {
    if (!script) return false;
    return !hook.gated || script->has_method(hook.name);
}

void failMark(const char *mark) {
    std::fputs(mark, stderr);
    std::fflush(stderr);
}

namespace {
uint32_t g_state = 1;
}

// Unsigned arithmetic wraps, so overflow is well defined. From state 1 the first step gives
// 2745024, and its bits 16 to 30 answer 41.
int Random::next() {
    g_state = g_state * 214013u + 2531011u;
    return int((g_state >> 16) & 0x7fff);
}

double Random::unit() { return double(next()) / 32767.0; }

void Random::seed(uint32_t state) { g_state = state; }

} // namespace pelko
