#pragma once
// The library's shared mechanisms: calls by name, behaviour-script hooks, failure marks, child
// lookups and the random generator. Every class uses these; none writes its own.

#include <Godot.hpp>
#include <Node.hpp>

#include <cstdint>

namespace pelko {

// A call by name with a fresh argument array (on the stack); a missing target skips the call and
// answers nil, which every conversion reads as empty (false, 0, "", no object).
template <class... A> godot::Variant callByName(godot::Object *target, const char *method, const A &...args) {
    if (!target) return godot::Variant();
    return target->call(method, args...);
}

// The object a call answered, or null.
godot::Object *asObject(const godot::Variant &v);
template <class T> T *asNode(const godot::Variant &v) { return godot::Object::cast_to<T>(asObject(v)); }

// The text a call answered; an answer that is not a text (nil included) is an empty one.
godot::String asText(const godot::Variant &v);

// A behaviour-script hook: a name and whether it is asked for with has_method first.
struct Hook {
    const char *name;
    bool gated;
};

namespace hooks {
// Area hooks.
constexpr Hook fixedProcess{"fixedProcess", false};
constexpr Hook onReady{"onReady", false};
constexpr Hook customEvent{"customEvent", true};
constexpr Hook onPlayerHit{"onPlayerHit", true};
constexpr Hook onActivateObject{"onActivateObject", true};
constexpr Hook skipCutscene{"skipCutscene", true};
constexpr Hook musicTrack{"musicTrack", true};
// Unit hooks.
constexpr Hook checkAI{"checkAI", false};
constexpr Hook onNpcReady{"onNpcReady", true};
constexpr Hook onJump{"onJump", true};
constexpr Hook canActivate{"canActivate", true};
constexpr Hook onActivate{"onActivate", true};
constexpr Hook onShurikenUsed{"onShurikenUsed", true};
constexpr Hook onBattleStart{"onBattleStart", true};
constexpr Hook onBattleEnd{"onBattleEnd", true};
constexpr Hook onCustomEvent{"onCustomEvent", true};
constexpr Hook setExtraOption{"setExtraOption", true};
// Non-player characters only.
constexpr Hook onHit{"onHit", true};
constexpr Hook onPlayerAction{"onPlayerAction", true};
constexpr Hook onAnimFinished{"onAnimFinished", true};
constexpr Hook onDeath{"onDeath", true};
} // namespace hooks

// True when the behaviour script exists and, for a gated hook, reports the method.
bool hookAvailable(godot::Object *script, const Hook &hook);

// Calls a hook on the behaviour script; without the script (or the method, when gated) the
// fallback answers instead.
template <class... A>
godot::Variant callHook(godot::Object *script, const Hook &hook, const godot::Variant &fallback, const A &...args) {
    if (!hookAvailable(script, hook)) return fallback;
    return callByName(script, hook.name, args...);
}

// Writes a failure mark to the standard error stream, without a line end. A set-up step that
// stops at a missing node writes its mark and returns: `if (!x) return failMark("!x");`.
void failMark(const char *mark);

// The same for set-up steps that tell their caller whether they finished.
inline bool failed(const char *mark) {
    failMark(mark);
    return false;
}

// The node at a path from `from`, or null when it is missing: the one lookup for service nodes,
// containers and children.
inline godot::Node *findNode(const godot::Node *from, const char *path) {
    return from && from->has_node(path) ? from->get_node(path) : nullptr;
}

// A child by path, as its engine class; null when it is missing or of another class.
template <class T> T *getChildAs(const godot::Node *node, const char *path) {
    return godot::Object::cast_to<T>(findNode(node, path));
}

// The library's own generator of integers 0 to 32767, the same on every platform; never seeded
// by the library itself.
class Random {
public:
    static int next();         // 0 .. 32767
    static double unit();      // next() / 32767, in [0, 1]
    static void seed(uint32_t state); // test seam
};

} // namespace pelko
