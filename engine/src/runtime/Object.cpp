// Objects: lifetime, calls by name through the script chain then the class table, properties by
// name, metadata, translations and reference counting.

#include "runtime/Object.hpp"

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Script.hpp"

#include <algorithm>

namespace eng {

namespace {
// Built on first use, so it is ready even for a caller that runs during static initialization.
std::unordered_map<std::string, String> &translations() {
    static std::unordered_map<std::string, String> t;
    return t;
}
} // namespace

void set_translation(const String &key, const String &text) { translations()[key.std_str()] = text; }
void clear_translations() { translations().clear(); }

// ---- Object ----

Object::Object() : id_(ObjectDB::add(this)) {}

// The id leaves ObjectDB last, after the connections and the wrapper are gone.
Object::~Object() {
    drop_connections();
    if (binding_ && binding_free_) binding_free_(binding_);
    binding_ = nullptr;
    ObjectDB::remove(id_);
}

ClassInfo *Object::class_info() const {
    ClassDB::ensure_initialized();
    return ClassDB::get(get_class_name());
}

// Looks at engine classes only, not at the script chain. An object without a class entry counts as
// Object and nothing else.
bool Object::is_class(const String &cls) const {
    ClassInfo *ci = class_info();
    return ci ? ci->inherits(cls.std_str()) : cls == String("Object");
}

void Object::set_script_instance(std::unique_ptr<ScriptInstance> si) {
    destroy_script_instance();
    script_ = std::move(si);
}

void Object::destroy_script_instance() {
    if (!script_) return;
    // script_ is emptied before the callback runs, so calls by name made from it skip the script
    // chain and a nested destroy_script_instance returns at once. The instance itself is freed
    // when si goes out of scope.
    std::unique_ptr<ScriptInstance> si = std::move(script_);
    if (si->cls && si->cls->destroy && si->userdata) si->cls->destroy(this, si->userdata);
}

// The first level that answers wins, so a leaf method hides the same name in its base. At each
// level the method table comes before dynamic_call, which returns true when it handled the call.
// The same userdata goes to every level.
Variant Object::call(const String &method, const Variant **args, int argc, bool *found) {
    const std::string &m = method.std_str();
    if (found) *found = true;
    if (script_) {
        // Hashed once here, so the lookups along the chain can share the value.
        const uint64_t h = OrderedTable<ScriptMethod>::hash(m);
        for (ScriptClass *c = script_->cls; c; c = c->base) {
            if (const ScriptMethod *sm = c->methods.find(m, h)) return sm->fn(this, script_->userdata, args, argc);
            Variant ret;
            if (c->dynamic_call && c->dynamic_call(script_->userdata, m, args, argc, ret)) return ret;
        }
    }
    return call_class_method(m, args, argc, found);
}

Variant Object::call_name(uint32_t name, const Variant **args, int argc, bool *found) {
    if (found) *found = true;
    if (script_) {
        for (ScriptClass *c = script_->cls; c; c = c->base) {
            if (const ScriptMethod *sm = c->methods.find_id(name)) return sm->fn(this, script_->userdata, args, argc);
            Variant ret;
            if (c->dynamic_call && c->dynamic_call(script_->userdata, names::text(name), args, argc, ret)) return ret;
        }
    }
    return call_class_method(names::text(name), args, argc, found);
}

// The last stop of call and call_name. They set found to true beforehand, so only a miss here
// turns it to false; the caller then gets nil as well as the logged error.
Variant Object::call_class_method(const std::string &m, const Variant **args, int argc, bool *found) {
    if (ClassInfo *ci = class_info()) {
        if (MethodBind *mb = ci->find_method(m)) return call_bind(mb, this, args, argc, get_class_name());
    }
    if (found) *found = false;
    Log::error("Invalid call. Nonexistent function '" + m + "' in base '" + get_class_name() + "'.");
    return Variant();
}

Variant Object::callv(const String &method, const Array &args) {
    // Kept as a local so that the argument pointers last until the call returns.
    godot::ArgPointers ptrs(args);
    return call(method, ptrs.data(), ptrs.size());
}

// Searches in the same order as call, but asks dynamic_has instead of running anything, and logs
// nothing on a miss.
bool Object::has_method(const String &method) const {
    const std::string &m = method.std_str();
    if (script_) {
        const uint64_t h = OrderedTable<ScriptMethod>::hash(m);
        for (ScriptClass *c = script_->cls; c; c = c->base) {
            if (c->methods.find(m, h)) return true;
            if (c->dynamic_has && c->dynamic_has(script_->userdata, m)) return true;
        }
    }
    ClassInfo *ci = class_info();
    return ci && ci->find_method(m);
}

void Object::call_multilevel(const std::string &method, const Variant **args, int argc) {
    if (!script_) return;
    uint64_t self = id_;
    for (ScriptClass *c = script_->cls; c; c = c->base) {
        if (const ScriptMethod *sm = c->methods.find(method)) {
            auto fn = sm->fn;
            fn(this, script_->userdata, args, argc);
            // The script may have freed this object or dropped its own instance. The id is looked
            // up first, because script_ can't be read once the object is gone.
            if (!ObjectDB::get(self) || !script_) return;
        }
    }
}

void Object::call_multilevel_reversed(const std::string &method, const Variant **args, int argc) {
    if (!script_) return;
    // Base links lead only from leaf to base, so the chain is gathered first and then run
    // backwards: for Boss on Enemy on Actor the order is Actor, Enemy, Boss.
    std::vector<ScriptClass *> chain;
    for (ScriptClass *c = script_->cls; c; c = c->base) chain.push_back(c);
    uint64_t self = id_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (const ScriptMethod *sm = (*it)->methods.find(method)) {
            auto fn = sm->fn;
            fn(this, script_->userdata, args, argc);
            if (!ObjectDB::get(self) || !script_) return;
        }
    }
}

void Object::call_deferred(const String &method, const Array &args) {
    // A node queues on its own tree; other objects on the tree being run.
    auto *node = object_cast<Node>(this);
    // A node outside any tree also falls back to the current one.
    SceneTree *t = node && node->tree() ? node->tree() : SceneTree::current();
    if (t) t->queue_call(this, method, args);
    else Log::error("call_deferred without a scene tree: " + method.std_str());
}

Variant Object::get(const String &prop, bool *valid) const {
    const std::string &p = prop.std_str();
    if (valid) *valid = true;
    if (script_) {
        for (ScriptClass *c = script_->cls; c; c = c->base)
            if (const ScriptProperty *sp = c->properties.find(p))
                if (sp->get) return sp->get(const_cast<Object *>(this), script_->userdata);
    }
    if (ClassInfo *ci = class_info()) {
        if (const PropertyBind *pb = ci->find_property(p)) {
            if (MethodBind *mb = ci->find_method(pb->getter))
                return call_bind(mb, const_cast<Object *>(this), nullptr, 0, get_class_name());
        }
    }
    // Tells a missing property apart from one whose value is nil.
    if (valid) *valid = false;
    return Variant();
}

// True means that a setter was found and called, not that it accepted the value. False means that
// no level had one, and nothing is logged.
bool Object::set(const String &prop, const Variant &value) {
    const std::string &p = prop.std_str();
    if (script_) {
        for (ScriptClass *c = script_->cls; c; c = c->base)
            if (const ScriptProperty *sp = c->properties.find(p))
                if (sp->set) {
                    sp->set(this, script_->userdata, value);
                    return true;
                }
    }
    if (ClassInfo *ci = class_info()) {
        if (const PropertyBind *pb = ci->find_property(p)) {
            if (MethodBind *mb = ci->find_method(pb->setter)) {
                const Variant *args[] = {&value};
                call_bind(mb, this, args, 1, get_class_name());
                return true;
            }
        }
    }
    return false;
}

void Object::set_meta(const String &name, const Variant &value) {
    // Storing nil removes the entry, so has_meta is false afterwards.
    if (value.get_type() == Variant::NIL) meta_.erase(name);
    else meta_[name] = value;
}

// A missing name is an error here, so callers that aren't sure ask has_meta first.
Variant Object::get_meta(const String &name) const {
    if (!meta_.has(name)) {
        Log::error("Condition ' !metadata.has(p_name) ' is true (get_meta '" + name.std_str() + "').");
        return Variant();
    }
    return meta_.get(name);
}

bool Object::has_meta(const String &name) const { return meta_.has(name); }
void Object::remove_meta(const String &name) { meta_.erase(name); }
Array Object::get_meta_list() const { return meta_.keys(); }

String Object::tr(const String &text) const {
    auto &t = translations();
    auto it = t.find(text.std_str());
    // Text without a translation comes back unchanged.
    return it == t.end() ? text : it->second;
}

String Object::to_string() const {
    return String((std::string("[") + get_class_name() + ":" + std::to_string(id_) + "]").c_str());
}

bool Reference::unreference() {
    // From 2 the count drops to 1 and the result is false; from 1 it drops to 0 and the result is
    // true. At 0 it stays there and the result is true again, so call this only for a reference
    // that is held.
    if (refcount_ > 0) --refcount_;
    return refcount_ == 0;
}

void destroy(Object *obj) {
    // Handlers run by predelete can reach destroy for the same object again; the flag makes that
    // nested call do nothing.
    if (!obj || obj->destroying_) return;
    obj->destroying_ = true;
    // Must come before delete, since a virtual call from ~Object would no longer reach the
    // override in Node. The script instance is still there, so scripts can answer the exit
    // signals.
    obj->predelete();
    obj->destroy_script_instance();
    delete obj;
}

} // namespace eng
