/*
 * Gives every object an id, a class description, an optional script, metadata and signals. Calls
 * and property access try the script's class chain first, from the most derived class to its base,
 * and then the engine class bound in ClassDB. Signal connections hold target ids, and each target
 * keeps a matching record of its sources, so either end can die and clean up the other. Objects
 * are meant to end through destroy, which lets them leave their surroundings while they are still
 * complete. Hooks installed at start-up give the value library the same id lookup and reference
 * counting.
 */
#include "runtime/Object.hpp"

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Script.hpp"

#include <ObjectHooks.hpp>

#include <algorithm>

namespace eng {

// ---- ObjectDB ----

namespace {
// Ids are handed out in order and never reused, so the table is indexed by id: every handle check
// of the library and every signal delivery asks it.
constexpr uint64_t kFirstId = 1000;
// A dead object leaves a null in its slot and the table does not shrink, so an old id finds
// nothing rather than a newer object. live counts the slots in use.
struct ObjectTable {
    std::vector<Object *> slots;
    size_t live = 0;
};
// Built on first use, so objects created during static initialisation find a working table.
ObjectTable &objects() {
    static ObjectTable t;
    return t;
}

std::unordered_map<std::string, String> &translations() {
    static std::unordered_map<std::string, String> t;
    return t;
}

// The hooks receive untyped pointers and cast them straight to Object, so a value must have been
// given an Object pointer, as from_object does.
void install_value_hooks() {
    auto &h = godot::detail::object_hooks();
    h.get_instance_id = [](void *o) -> uint64_t { return static_cast<Object *>(o)->get_instance_id(); };
    h.from_instance_id = [](uint64_t id) -> void * { return ObjectDB::get(id); };
    h.to_string = [](void *o) -> String { return static_cast<Object *>(o)->to_string(); };
    h.reference = [](void *o) -> bool {
        auto *obj = static_cast<Object *>(o);
        // False tells the caller that the object is not counted and that nothing was added.
        if (!obj->is_reference()) return false;
        static_cast<Reference *>(obj)->reference();
        return true;
    };
    h.unreference = [](void *o) {
        auto *obj = static_cast<Object *>(o);
        // The last holder to let go destroys the object; objects that are not counted are left
        // alone.
        if (obj->is_reference() && static_cast<Reference *>(obj)->unreference()) destroy(obj);
    };
}
// Its constructor installs the hooks during static initialisation, with no call needed from
// elsewhere.
struct HookInstaller {
    HookInstaller() { install_value_hooks(); }
} g_hook_installer;
} // namespace

Object *ObjectDB::get(uint64_t id) {
    ObjectTable &t = objects();
    uint64_t i = id - kFirstId;
    // Id 1000 is slot 0. The subtraction wraps round for smaller ids, so the lower bound is tested
    // as well as the size.
    return id >= kFirstId && i < t.slots.size() ? t.slots[size_t(i)] : nullptr;
}
size_t ObjectDB::count() { return objects().live; }
uint64_t ObjectDB::add(Object *obj) {
    ObjectTable &t = objects();
    t.slots.push_back(obj);
    ++t.live;
    // The size already includes the new slot, hence the minus one: the first object gets 1000 + 1
    // - 1 = 1000.
    return kFirstId + t.slots.size() - 1;
}
void ObjectDB::remove(uint64_t id) {
    ObjectTable &t = objects();
    uint64_t i = id - kFirstId;
    // Unknown ids and slots already emptied are ignored, so live is not lowered twice for one
    // object.
    if (id < kFirstId || i >= t.slots.size() || !t.slots[size_t(i)]) return;
    t.slots[size_t(i)] = nullptr;
    --t.live;
}

Object *to_object(const Variant &v) { return static_cast<Object *>(v.as_object()); }
Variant from_object(const Object *obj) { return Variant::from_object(const_cast<Object *>(obj)); }

void set_translation(const String &key, const String &text) { translations()[key.std_str()] = text; }
void clear_translations() { translations().clear(); }

// ---- ClassInfo / ClassDB ----

MethodBind *ClassInfo::find_method(const std::string &m) const {
    // The nearest class wins, so a derived class can replace a method of its base. The table keeps
    // ownership of the result.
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

const PropertyBind *ClassInfo::find_property(const std::string &p) const {
    for (const ClassInfo *c = this; c; c = c->parent) {
        auto it = c->properties.find(p);
        if (it != c->properties.end()) return &it->second;
    }
    return nullptr;
}

bool ClassInfo::inherits(const std::string &cls) const {
    // The walk starts at the class itself, so a class inherits from its own name.
    for (const ClassInfo *c = this; c; c = c->parent)
        if (c->name == cls) return true;
    return false;
}

namespace {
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
    // Adding a name again reuses its entry: pointers handed out earlier stay valid and the methods
    // already bound are kept.
    if (!slot) slot = std::make_unique<ClassInfo>();
    slot->name = name;
    // The parent must have been added before, otherwise the link is null and inherited methods are
    // not found.
    slot->parent = parent.empty() ? nullptr : get(parent);
    slot->creator = creator;
    return slot.get();
}

// Gives null for an unknown name and for a class registered without a creator.
Object *ClassDB::instantiate(const std::string &name) {
    ensure_initialized();
    ClassInfo *ci = get(name);
    return ci && ci->creator ? ci->creator() : nullptr;
}

MethodBind *bind_vararg(const char *cls, const char *name, int required, int max_args,
                        std::function<Variant(Object *, const Variant **, int)> fn) {
    // The class must already be in the table, since the result is used without a test.
    ClassInfo *ci = ClassDB::get(cls);
    auto mb = std::make_unique<MethodBind>();
    mb->name = name;
    mb->required = required;
    mb->max_args = max_args;
    mb->fn = std::move(fn);
    // Taken before the move, which leaves mb empty. The caller can go on to complete the binding
    // through this pointer.
    MethodBind *raw = mb.get();
    ci->methods[name] = std::move(mb);
    return raw;
}

void bind_signal(const char *cls, const char *signal) { ClassDB::get(cls)->signals.push_back(signal); }

void bind_property(const char *cls, const char *name, const char *setter, const char *getter) {
    ClassDB::get(cls)->properties[name] = PropertyBind{setter, getter};
}

// Fits the arguments to the binding before calling it. Too few are reported and give nil; those
// beyond max_args are dropped, except for a binding with negative max_args, which gets the list as
// it came.
Variant call_bind(MethodBind *mb, Object *obj, const Variant **args, int argc, const char *cls) {
    if (argc < mb->required) {
        Log::error(std::string("Invalid call to function '") + mb->name + "' in base '" + cls +
                   "'. Expected " + std::to_string(mb->required) + " arguments, got " +
                   std::to_string(argc) + ".");
        return Variant();
    }
    if (mb->max_args < 0) return mb->fn(obj, args, argc);
    // With 1 required, 3 at most and 1 given, the list becomes args[0], defaults[0], defaults[1],
    // so defaults starts at the first optional parameter.
    const Variant *full[16];
    int n = std::min(mb->max_args, 16);
    for (int i = 0; i < n; ++i)
        full[i] = i < argc ? args[i] : &mb->defaults[size_t(i - mb->required)];
    return mb->fn(obj, full, n);
}

void report_too_few_arguments(const std::string &method, int expected, int got) {
    Log::error("Invalid call to function '" + method + "'. Expected " + std::to_string(expected) +
               " arguments, got " + std::to_string(got) + ".");
}

// ---- Object ----

Object::Object() : id_(ObjectDB::add(this)) {}

Object::~Object() {
    // Connections die with either end.
    drop_incoming();
    for (auto &sig : connections_) {
        for (const Connection &c : sig.second) {
            Object *t = ObjectDB::get(c.target_id);
            if (!t) continue;
            auto &in = t->incoming_;
            // One record is erased per connection, matching the one that connect added.
            auto it = std::find(in.begin(), in.end(), std::make_pair(id_, sig.first));
            if (it != in.end()) in.erase(it);
        }
    }
    connections_.clear();
    if (binding_ && binding_free_) binding_free_(binding_);
    binding_ = nullptr;
    // Comes last because drop_incoming looks sources up by id, and this object may be one of them.
    ObjectDB::remove(id_);
}

// A source with several connections to this object appears several times. The first visit to a
// signal clears all its connections to this object, and later visits find nothing left to remove.
void Object::drop_incoming() {
    auto incoming = std::move(incoming_);
    incoming_.clear();
    for (auto &in : incoming) {
        Object *src = ObjectDB::get(in.first);
        if (!src) continue;
        auto it = src->connections_.find(in.second);
        if (it == src->connections_.end()) continue;
        auto &v = it->second;
        v.erase(std::remove_if(v.begin(), v.end(), [this](const Connection &c) { return c.target_id == id_; }),
                v.end());
    }
}

ClassInfo *Object::class_info() const {
    ClassDB::ensure_initialized();
    return ClassDB::get(get_class_name());
}

bool Object::is_class(const String &cls) const {
    ClassInfo *ci = class_info();
    // A class missing from the table is taken for a plain Object and matches that name alone.
    return ci ? ci->inherits(cls.std_str()) : cls == String("Object");
}

// The old script's data is released before the new instance takes its place.
void Object::set_script_instance(std::unique_ptr<ScriptInstance> si) {
    destroy_script_instance();
    script_ = std::move(si);
}

void Object::destroy_script_instance() {
    if (!script_) return;
    // Moved out first, so script_ is already null while the destroy callback runs: calls made on
    // the object from there skip the script, and a nested destroy returns at once.
    std::unique_ptr<ScriptInstance> si = std::move(script_);
    if (si->cls && si->cls->destroy && si->userdata) si->cls->destroy(this, si->userdata);
}

// Looks through the script chain, then the engine class. In each script class the method table
// comes before its dynamic_call, and a dynamic_call that declines lets the search go on to the
// base. found turns false only when nothing matched; a call refused for too few arguments still
// counts as found.
Variant Object::call(const String &method, const Variant **args, int argc, bool *found) {
    const std::string &m = method.std_str();
    if (found) *found = true;
    if (script_) {
        for (ScriptClass *c = script_->cls; c; c = c->base) {
            if (const ScriptMethod *sm = c->methods.find(m)) return sm->fn(this, script_->userdata, args, argc);
            Variant ret;
            if (c->dynamic_call && c->dynamic_call(script_->userdata, m, args, argc, ret)) return ret;
        }
    }
    if (ClassInfo *ci = class_info()) {
        if (MethodBind *mb = ci->find_method(m)) return call_bind(mb, this, args, argc, get_class_name());
    }
    if (found) *found = false;
    Log::error("Invalid call. Nonexistent function '" + m + "' in base '" + get_class_name() + "'.");
    return Variant();
}

Variant Object::callv(const String &method, const Array &args) {
    godot::ArgPointers ptrs(args);
    return call(method, ptrs.data(), ptrs.size());
}

// Follows the same order as call, asking dynamic_has instead of running anything.
bool Object::has_method(const String &method) const {
    const std::string &m = method.std_str();
    if (script_) {
        for (ScriptClass *c = script_->cls; c; c = c->base) {
            if (c->methods.find(m)) return true;
            if (c->dynamic_has && c->dynamic_has(script_->userdata, m)) return true;
        }
    }
    ClassInfo *ci = class_info();
    return ci && ci->find_method(m);
}

// Runs the method in each script class that defines it, derived first, where call stops at the
// first match. If Boss extends Enemy and both define it, Boss runs and then Enemy.
void Object::call_multilevel(const std::string &method, const Variant **args, int argc) {
    if (!script_) return;
    uint64_t self = id_;
    for (ScriptClass *c = script_->cls; c; c = c->base) {
        if (const ScriptMethod *sm = c->methods.find(method)) {
            auto fn = sm->fn;
            fn(this, script_->userdata, args, argc);
            // The method may have freed the object or removed its script, and script_ must not be
            // read after that.
            if (!ObjectDB::get(self) || !script_) return;
        }
    }
}

// The same as call_multilevel but base first, which _ready relies on. The chain is gathered
// beforehand because classes link only towards their base.
void Object::call_multilevel_reversed(const std::string &method, const Variant **args, int argc) {
    if (!script_) return;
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

// Without any tree the call is reported and dropped. The queue keeps the object's id, so the call
// is skipped if the object dies before the flush.
void Object::call_deferred(const String &method, const Array &args) {
    // A node queues on its own tree; other objects on the tree being run.
    auto *node = object_cast<Node>(this);
    SceneTree *t = node && node->tree() ? node->tree() : SceneTree::current();
    if (t) t->queue_call(this, method, args);
    else Log::error("call_deferred without a scene tree: " + method.std_str());
}

// A script property without a getter does not end the search; a base class or the engine class may
// still answer. valid lets the caller tell a missing property from one whose value is nil.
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
    if (valid) *valid = false;
    return Variant();
}

// True means that a setter was found and called, not that the value was accepted. A script
// property without a setter falls through to the next class, as in get.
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

Variant Object::get_meta(const String &name) const {
    // A missing name is reported as an error, so callers that are not sure of it ask has_meta
    // first.
    if (!meta_.has(name)) {
        Log::error("Condition ' !metadata.has(p_name) ' is true (get_meta '" + name.std_str() + "').");
        return Variant();
    }
    return meta_.get(name);
}

bool Object::has_meta(const String &name) const { return meta_.has(name); }
void Object::remove_meta(const String &name) { meta_.erase(name); }
Array Object::get_meta_list() const { return meta_.keys(); }

void Object::add_user_signal(const String &name) {
    // These signals belong to this one object. A name that its script or class already declares is
    // not added again.
    if (!has_signal(name)) user_signals_.push_back(name.std_str());
}

bool Object::has_signal(const String &name) const {
    const std::string &s = name.std_str();
    if (std::find(user_signals_.begin(), user_signals_.end(), s) != user_signals_.end()) return true;
    if (script_)
        for (ScriptClass *c = script_->cls; c; c = c->base)
            if (c->signals.find(s)) return true;
    ClassInfo *ci = class_info();
    return ci && ci->has_signal(s);
}

// Signal, target and method together identify a connection; a second one that differs only in
// binds or flags is refused. Whether the target has the method is not checked here but when the
// signal is delivered.
int Object::connect(const String &signal, Object *target, const String &method, const Array &binds, int flags) {
    if (!target) {
        Log::error("connect: target object is null (signal '" + signal.std_str() + "').");
        return godot::ERR_INVALID_PARAMETER;
    }
    if (!has_signal(signal)) {
        Log::error(std::string("In Object of type '") + get_class_name() + "': Attempt to connect nonexistent signal '" +
                   signal.std_str() + "' to method '" + method.std_str() + "'.");
        return godot::ERR_INVALID_PARAMETER;
    }
    if (is_connected(signal, target, method)) {
        Log::error("Signal '" + signal.std_str() + "' is already connected to given method '" + method.std_str() +
                   "' in that object.");
        return godot::ERR_INVALID_PARAMETER;
    }
    connections_[signal.std_str()].push_back(Connection{target->get_instance_id(), method.std_str(), binds, flags});
    // The record on the target's side lets it find and cut this connection when it dies.
    target->incoming_.emplace_back(id_, signal.std_str());
    return godot::OK;
}

void Object::disconnect(const String &signal, Object *target, const String &method) {
    if (!target) return;
    auto it = connections_.find(signal.std_str());
    if (it == connections_.end()) {
        Log::error("Disconnecting nonexistent signal '" + signal.std_str() + "'.");
        return;
    }
    auto &v = it->second;
    for (auto c = v.begin(); c != v.end(); ++c) {
        if (c->target_id == target->get_instance_id() && c->method == method.std_str()) {
            v.erase(c);
            // Both sides are updated together, so the target keeps one record for each connection
            // that is left.
            auto &in = target->incoming_;
            auto r = std::find(in.begin(), in.end(), std::make_pair(id_, signal.std_str()));
            if (r != in.end()) in.erase(r);
            return;
        }
    }
    Log::error("Disconnecting nonexistent connection of signal '" + signal.std_str() + "'.");
}

bool Object::is_connected(const String &signal, Object *target, const String &method) const {
    if (!target) return false;
    auto it = connections_.find(signal.std_str());
    if (it == connections_.end()) return false;
    for (const Connection &c : it->second)
        if (c.target_id == target->get_instance_id() && c.method == method.std_str()) return true;
    return false;
}

int Object::connection_count(const String &signal) const {
    auto it = connections_.find(signal.std_str());
    return it == connections_.end() ? 0 : int(it->second.size());
}

// Delivers in the order of connection, over a copy. A connection added by a handler waits for the
// next emission, and one removed by a handler is still called in this one as long as its target
// lives.
void Object::emit_signal(const String &signal, const Variant **args, int argc) {
    auto it = connections_.find(signal.std_str());
    if (it == connections_.end()) return;
    std::vector<Connection> snapshot = it->second; // handlers may connect and disconnect
    uint64_t self = id_;
    for (const Connection &c : snapshot) {
        Object *target = ObjectDB::get(c.target_id);
        if (!target) continue;
        // Cut before the call, so a handler that emits the same signal again is not entered a
        // second time.
        if (c.flags & CONNECT_ONESHOT) disconnect(signal, target, String(c.method.c_str()));
        if (c.flags & CONNECT_DEFERRED) {
            Array a;
            // The values are copied because the caller's argument pointers need not last until the
            // queue is flushed. Bound values follow the emitted ones, as in a direct call.
            for (int i = 0; i < argc; ++i) a.append(*args[i]);
            for (int i = 0; i < c.binds.size(); ++i) a.append(c.binds[i]);
            target->call_deferred(String(c.method.c_str()), a);
        } else if (c.binds.empty()) {
            target->call(String(c.method.c_str()), args, argc);
        } else {
            std::vector<const Variant *> all(args, args + argc);
            for (int i = 0; i < c.binds.size(); ++i) all.push_back(&c.binds[i]);
            // A closing null that is not counted: two arguments and one bind make four entries,
            // passed with a count of 3.
            all.push_back(nullptr);
            target->call(String(c.method.c_str()), all.data(), int(all.size()) - 1);
        }
        // The next round could call disconnect on this object, so the loop must stop here.
        if (!ObjectDB::get(self)) return; // a handler freed the emitter
    }
}

String Object::tr(const String &text) const {
    auto &t = translations();
    auto it = t.find(text.std_str());
    // Text without a translation comes back unchanged.
    return it == t.end() ? text : it->second;
}

String Object::to_string() const {
    // A Node2D with id 1042 reads "[Node2D:1042]".
    return String((std::string("[") + get_class_name() + ":" + std::to_string(id_) + "]").c_str());
}

// True means that no holder is left and the caller should destroy the object. A count already at
// zero stays there rather than wrapping round.
bool Reference::unreference() {
    if (refcount_ > 0) --refcount_;
    return refcount_ == 0;
}

// Predelete runs first, with the script still attached, so script handlers can react as a node
// leaves the tree. The script goes next, and the delete drops connections and the id last.
void destroy(Object *obj) {
    // Handlers run during predelete may ask for the same object to be destroyed again; the flag
    // turns that into a no-op.
    if (!obj || obj->destroying_) return;
    obj->destroying_ = true;
    obj->predelete();
    obj->destroy_script_instance();
    delete obj;
}

} // namespace eng
