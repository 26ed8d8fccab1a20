// The engine's class table: classes with their parents, bound methods, signals and properties,
// and the call of a bound method with its defaults filled in.

#include "runtime/Object.hpp"

#include "runtime/Log.hpp"

#include <algorithm>

namespace eng {

// Searches this class first and then each parent, so a method bound on a subclass hides one of the
// same name further up. The map keeps ownership of the returned bind.
MethodBind *ClassInfo::find_method(const std::string &m) const {
    for (const ClassInfo *c = this; c; c = c->parent) {
        auto it = c->methods.find(m);
        if (it != c->methods.end()) return it->second.get();
    }
    return nullptr;
}

bool ClassInfo::has_signal(const std::string &s) const {
    for (const ClassInfo *c = this; c; c = c->parent)
        if (std::find(c->signals.begin(), c->signals.end(), s) != c->signals.end()) return true;
    return false;
}

// Same nearest-first walk as find_method. The result points into the class's own map and is not
// the caller's to free.
const PropertyBind *ClassInfo::find_property(const std::string &p) const {
    for (const ClassInfo *c = this; c; c = c->parent) {
        auto it = c->properties.find(p);
        if (it != c->properties.end()) return &it->second;
    }
    return nullptr;
}

// A class counts as inheriting from itself, since the walk starts at this.
bool ClassInfo::inherits(const std::string &cls) const {
    for (const ClassInfo *c = this; c; c = c->parent)
        if (c->name == cls) return true;
    return false;
}

namespace {
// Built on first use, so registration does not depend on the order of static initialisation. The
// unique_ptr keeps every ClassInfo at a fixed address when the map rehashes, which the parent
// pointers rely on.
std::unordered_map<std::string, std::unique_ptr<ClassInfo>> &class_table() {
    static std::unordered_map<std::string, std::unique_ptr<ClassInfo>> t;
    return t;
}
} // namespace

ClassInfo *ClassDB::get(const std::string &name) {
    auto &t = class_table();
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second.get();
}

ClassInfo *ClassDB::add(const std::string &name, const std::string &parent, Object *(*creator)()) {
    auto &slot = class_table()[name];
    // Adding a name again reuses its ClassInfo: bound methods, signals and properties stay, while
    // parent and creator are overwritten.
    if (!slot) slot = std::make_unique<ClassInfo>();
    slot->name = name;
    // The parent has to be added before the child. A parent name not yet in the table gives a null
    // pointer, and every lookup then stops at this class.
    slot->parent = parent.empty() ? nullptr : get(parent);
    slot->creator = creator;
    return slot.get();
}

Object *ClassDB::instantiate(const std::string &name) {
    ensure_initialized();
    ClassInfo *ci = get(name);
    // A class without a creator is known but cannot be instantiated, so it gives nullptr just like
    // an unknown name.
    return ci && ci->creator ? ci->creator() : nullptr;
}

MethodBind *bind_vararg(const char *cls, const char *name, int required, int max_args,
                        std::function<Variant(Object *, const Variant **, int)> fn) {
    ClassInfo *ci = ClassDB::get(cls);
    auto mb = std::make_unique<MethodBind>();
    mb->name = name;
    mb->required = required;
    mb->max_args = max_args;
    mb->fn = std::move(fn);
    MethodBind *raw = mb.get();
    // Binding the same name again destroys the earlier MethodBind, so pointers to it must not be
    // kept across that.
    ci->methods[name] = std::move(mb);
    return raw;
}

void bind_signal(const char *cls, const char *signal) { ClassDB::get(cls)->signals.push_back(signal); }

void bind_property(const char *cls, const char *name, const char *setter, const char *getter) {
    ClassDB::get(cls)->properties[name] = PropertyBind{setter, getter};
}

Variant call_bind(MethodBind *mb, Object *obj, const Variant **args, int argc, const char *cls) {
    if (argc < mb->required) {
        Log::error(std::string("Invalid call to function '") + mb->name + "' in base '" + cls +
                   "'. Expected " + std::to_string(mb->required) + " arguments, got " +
                   std::to_string(argc) + ".");
        return Variant();
    }
    // A negative max_args marks a method without an upper limit: it gets the caller's arguments
    // unchanged, with no defaults.
    if (mb->max_args < 0) return mb->fn(obj, args, argc);
    // Must precede the fill loop, which writes max_args entries into a fixed array of
    // kMaxBoundArgs.
    if (mb->max_args > kMaxBoundArgs) {
        Log::error(std::string("Invalid call to function '") + mb->name + "' in base '" + cls + "': " +
                   std::to_string(mb->max_args) + " parameters, more than the " + std::to_string(kMaxBoundArgs) +
                   " a bound method can take.");
        return Variant();
    }
    const Variant *full[kMaxBoundArgs];
    int n = mb->max_args;
    // defaults[0] belongs to the first optional parameter. With required 1, max_args 3 and argc 2,
    // slots 0 and 1 come from args and slot 2 from defaults[1]. Arguments beyond max_args are
    // ignored.
    for (int i = 0; i < n; ++i)
        full[i] = i < argc ? args[i] : &mb->defaults[size_t(i - mb->required)];
    return mb->fn(obj, full, n);
}

void report_too_few_arguments(const std::string &method, int expected, int got) {
    Log::error("Invalid call to function '" + method + "'. Expected " + std::to_string(expected) +
               " arguments, got " + std::to_string(got) + ".");
}

} // namespace eng
