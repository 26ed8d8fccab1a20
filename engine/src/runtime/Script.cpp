/*
 * Keeps the script classes, findable by name and listed in registration order, and attaches
 * instances of them to engine objects. A script base has to be added before the classes derived
 * from it, because add resolves the link once, at registration. Attaching checks the object
 * against the class's engine base, installs the instance and only then runs the create callback.
 */
#include "runtime/Script.hpp"

#include "runtime/Log.hpp"

#include <algorithm>
#include <memory>

namespace eng {

namespace {
struct Registry {
    std::unordered_map<std::string, std::unique_ptr<ScriptClass>> by_name;
    // Borrowed pointers into by_name, which owns the classes; both have to change together.
    std::vector<ScriptClass *> order;
};
Registry &registry() {
    static Registry r;
    return r;
}
} // namespace

bool ScriptClass::inherits(const std::string &script_name) const {
    for (const ScriptClass *c = this; c; c = c->base)
        if (c->name == script_name) return true;
    return false;
}

ScriptClass *ScriptRegistry::add(const std::string &name, const std::string &base) {
    Registry &r = registry();
    auto &slot = r.by_name[name];
    // A known name keeps its ScriptClass and its place in order, so pointers to it stay valid.
    if (!slot) {
        slot = std::make_unique<ScriptClass>();
        r.order.push_back(slot.get());
    }
    ScriptClass *c = slot.get();
    c->name = name;
    c->base_name = base;
    // A script base counts only when it is registered already; otherwise the name is an engine class.
    auto it = r.by_name.find(base);
    // After add("A", "Node"), add("B", "A") links B to A and takes over engine_base "Node". A
    // class naming itself as base gets no link.
    c->base = (it != r.by_name.end() && it->second.get() != c) ? it->second.get() : nullptr;
    c->engine_base = c->base ? c->base->engine_base : base;
    return c;
}

ScriptClass *ScriptRegistry::find(const std::string &name) {
    Registry &r = registry();
    auto it = r.by_name.find(name);
    return it == r.by_name.end() ? nullptr : it->second.get();
}

const std::vector<ScriptClass *> &ScriptRegistry::order() { return registry().order; }

void ScriptRegistry::remove_native() {
    Registry &r = registry();
    // order goes first: the test reads each class, which erasing from the map destroys.
    r.order.erase(std::remove_if(r.order.begin(), r.order.end(), [](ScriptClass *c) { return c->native; }),
                  r.order.end());
    for (auto it = r.by_name.begin(); it != r.by_name.end();) {
        if (it->second->native) it = r.by_name.erase(it);
        else ++it;
    }
}

void ScriptRegistry::remove(const std::string &name) {
    Registry &r = registry();
    auto it = r.by_name.find(name);
    if (it == r.by_name.end()) return;
    r.order.erase(std::remove(r.order.begin(), r.order.end(), it->second.get()), r.order.end());
    r.by_name.erase(it);
}

bool attach_script(Object *obj, ScriptClass *cls) {
    if (!obj || !cls) return false;
    if (!obj->is_class(String(cls->engine_base.c_str()))) {
        Log::error("Script inherits from native type '" + cls->engine_base + "', so it can't be assigned to an object of type '" +
                   obj->get_class_name() + "'.");
        return false;
    }
    auto si = std::make_unique<ScriptInstance>();
    si->cls = cls;
    // Taken before the move, which leaves si empty.
    ScriptInstance *raw = si.get();
    obj->set_script_instance(std::move(si));
    // The create callback may call back into the object, so the instance is in place first.
    raw->userdata = cls->create ? cls->create(obj) : nullptr;
    return true;
}

bool attach_script(Object *obj, const std::string &script_name) {
    ScriptClass *cls = ScriptRegistry::find(script_name);
    if (!cls) {
        Log::error("Unknown script class '" + script_name + "'.");
        return false;
    }
    return attach_script(obj, cls);
}

void *script_userdata(const Object *obj) {
    ScriptInstance *si = obj ? obj->get_script_instance() : nullptr;
    return si ? si->userdata : nullptr;
}

} // namespace eng
