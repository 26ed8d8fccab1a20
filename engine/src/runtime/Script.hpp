#pragma once
// Script classes: the plug-in's NativeScript classes and the data pack's host scripts share one
// registry. A class links to a script base only when that base was registered before it.

#include "runtime/Names.hpp"
#include "runtime/Object.hpp"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct ScriptMethod {
    std::string name;
    int rpc_mode = 0;
    int num_args = -1;          // unknown unless the class told the engine
    std::vector<int> arg_types; // Variant types, NIL for "any"

    std::function<Variant(Object *owner, void *userdata, const Variant **args, int argc)> fn;
};

struct ScriptProperty {
    std::string name;
    int type = 0;
    Variant default_value;
    int usage = 0;
    int hint = 0;
    String hint_string;
    int rset_mode = 0;
    std::function<void(Object *owner, void *userdata, const Variant &value)> set;
    std::function<Variant(Object *owner, void *userdata)> get;
};

struct ScriptSignal {
    std::string name;
    int num_args = 0;
};

// An ordered table where a second entry of the same name replaces the first in its place. Calls by
// name look names up on every call, so the index is a flat open-addressing table (no division, no
// node hops) rather than a node-based map; a second one finds an entry by its name's id.
template <class T> class OrderedTable {
public:
    T &put(const std::string &name, T value) {
        uint64_t h = hash(name);
        int32_t at = slot_of(name, h);
        if (at >= 0 && slots_[size_t(at)] >= 0) {
            items_[size_t(slots_[size_t(at)])] = std::move(value);
            return items_[size_t(slots_[size_t(at)])];
        }
        names_.push_back(name);
        hashes_.push_back(h);
        ids_.push_back(names::intern(name));
        items_.push_back(std::move(value));
        if (items_.size() * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        else {
            slots_[size_t(at)] = int32_t(items_.size() - 1);
            place_id(items_.size() - 1);
        }
        return items_.back();
    }
    const T *find_id(uint32_t id) const {
        if (id_slots_.empty()) return nullptr;
        size_t mask = id_slots_.size() - 1;
        for (size_t i = spread(id) & mask;; i = (i + 1) & mask) {
            int32_t e = id_slots_[i];
            if (e < 0) return nullptr;
            if (ids_[size_t(e)] == id) return &items_[size_t(e)];
        }
    }
    const T *find(const std::string &name) const { return find(name, hash(name)); }
    // With the name's hash, worked out once for a lookup that walks several tables.
    const T *find(const std::string &name, uint64_t h) const {
        if (slots_.empty()) return nullptr;
        int32_t at = slot_of(name, h);
        return slots_[size_t(at)] >= 0 ? &items_[size_t(slots_[size_t(at)])] : nullptr;
    }
    const std::vector<T> &items() const { return items_; }
    size_t size() const { return items_.size(); }

    static uint64_t hash(const std::string &s) {
        uint64_t h = 1469598103934665603ull; // FNV-1a: names are short
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return h;
    }

private:
    std::vector<T> items_;
    std::vector<std::string> names_;
    std::vector<uint64_t> hashes_;
    std::vector<uint32_t> ids_;
    std::vector<int32_t> slots_;    // -1 free, else an index into items_
    std::vector<int32_t> id_slots_; // the same by id, as large as slots_

    static size_t spread(uint32_t id) { return size_t(id * 2654435761u); }
    void place_id(size_t k) {
        size_t mask = id_slots_.size() - 1;
        size_t i = spread(ids_[k]) & mask;
        while (id_slots_[i] >= 0) i = (i + 1) & mask;
        id_slots_[i] = int32_t(k);
    }

    // The slot holding the name, or the free slot where it would go (-1 with no table yet).
    int32_t slot_of(const std::string &name, uint64_t h) const {
        if (slots_.empty()) return -1;
        size_t mask = slots_.size() - 1;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            int32_t e = slots_[i];
            if (e < 0) return int32_t(i);
            if (hashes_[size_t(e)] == h && names_[size_t(e)] == name) return int32_t(i);
        }
    }
    void rehash(size_t n) {
        id_slots_.assign(n, -1);
        for (size_t k = 0; k < items_.size(); ++k) place_id(k);
        slots_.assign(n, -1);
        for (size_t k = 0; k < items_.size(); ++k) {
            size_t mask = n - 1;
            size_t i = size_t(hashes_[k]) & mask;
            while (slots_[i] >= 0) i = (i + 1) & mask;
            slots_[i] = int32_t(k);
        }
    }
};

struct ScriptClass {
    std::string name;        // class name, or the res:// path of a host script
    std::string base_name;   // as registered
    ScriptClass *base = nullptr;
    std::string engine_base; // the engine class the chain stands on
    bool native = false;     // registered by a plug-in
    std::function<void *(Object *owner)> create;
    std::function<void(Object *owner, void *userdata)> destroy;
    OrderedTable<ScriptMethod> methods;
    OrderedTable<ScriptProperty> properties;
    OrderedTable<ScriptSignal> signals;
    // Host scripts whose method set belongs to the instance (recording doubles).
    std::function<bool(void *userdata, const std::string &method)> dynamic_has;
    std::function<bool(void *userdata, const std::string &method, const Variant **args, int argc,
                       Variant &ret)>
        dynamic_call;

    bool inherits(const std::string &script_name) const;
};

struct ScriptInstance {
    ScriptClass *cls = nullptr;
    void *userdata = nullptr;
};

class ScriptRegistry {
public:
    // Registers a class, or answers the existing entry of that name.
    static ScriptClass *add(const std::string &name, const std::string &base);
    static ScriptClass *find(const std::string &name);
    static const std::vector<ScriptClass *> &order();
    static void remove_native(); // drops every plug-in class (a test that loads the plug-in again)
    static void remove(const std::string &name); // drops one class (a test's own, once it is done)
};

// Attaches a script class to an object: the create callback runs now. False (and an engine error)
// when the object's class does not fit the script's engine base.
bool attach_script(Object *obj, ScriptClass *cls);
bool attach_script(Object *obj, const std::string &script_name);
// The userdata of an object's script instance (null without one).
void *script_userdata(const Object *obj);

// A data pack script written in C++: state of its own, methods by name through its class table.
class HostScript {
public:
    virtual ~HostScript() = default;
    Object *owner() const { return owner_; }
    template <class T> T *owner_as() const { return dynamic_cast<T *>(owner_); }
    void set_owner(Object *o) { owner_ = o; }
    // Runs once the owner is known, as a script's _init would.
    virtual void on_created() {}

private:
    Object *owner_ = nullptr;
};

// Registers a host script class S (a HostScript) under a res:// path, with its methods.
template <class S> class HostScriptBuilder {
public:
    HostScriptBuilder(const std::string &path, const std::string &engine_base) {
        cls_ = ScriptRegistry::add(path, engine_base);
        cls_->create = [](Object *owner) -> void * {
            S *s = new S();
            s->set_owner(owner);
            s->on_created();
            return static_cast<HostScript *>(s);
        };
        cls_->destroy = [](Object *, void *ud) { delete static_cast<HostScript *>(ud); };
    }
    template <class M> HostScriptBuilder &method(const char *name, M m, std::vector<Variant> defaults = {}) {
        using Tr = detail::MethodTraits<M>;
        int arity = Tr::arity;
        int required = arity - int(defaults.size());
        std::string n = name;
        ScriptMethod sm;
        sm.name = name;
        sm.fn = [m, arity, required, defaults, n](Object *, void *ud, const Variant **args, int argc) -> Variant {
            if (argc < required) {
                report_too_few(n, required, argc);
                return Variant();
            }
            const Variant *full[16];
            for (int i = 0; i < arity && i < 16; ++i)
                full[i] = i < argc ? args[i] : &defaults[size_t(i - required)];
            auto *s = dynamic_cast<typename Tr::Class *>(static_cast<HostScript *>(ud));
            if (!s) return Variant();
            return detail::invoke(s, m, full, std::make_index_sequence<Tr::arity>());
        };
        cls_->methods.put(name, std::move(sm));
        return *this;
    }
    HostScriptBuilder &signal(const char *name, int num_args = 0) {
        cls_->signals.put(name, ScriptSignal{name, num_args});
        return *this;
    }
    ScriptClass *cls() const { return cls_; }

    static void report_too_few(const std::string &method, int expected, int got);

private:
    ScriptClass *cls_;
};

void report_too_few_arguments(const std::string &method, int expected, int got);
template <class S> void HostScriptBuilder<S>::report_too_few(const std::string &m, int e, int g) {
    report_too_few_arguments(m, e, g);
}

// The host script instance carried by an object, as its C++ class (null when it has another).
template <class S> S *host_script(const Object *obj) {
    auto *si = obj ? obj->get_script_instance() : nullptr;
    if (!si || si->cls->native) return nullptr;
    return dynamic_cast<S *>(static_cast<HostScript *>(si->userdata));
}

} // namespace eng
