#pragma once
// Script classes: the plug-in's NativeScript classes and the data pack's host scripts share one
// registry. A class links to a script base only when that base was registered before it.

#include "runtime/Object.hpp"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct ScriptMethod {
    std::string name;
    int rpc_mode = 0;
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

// An ordered table where a second entry of the same name replaces the first in its place.
template <class T> class OrderedTable {
public:
    T &put(const std::string &name, T value) {
        auto it = index_.find(name);
        if (it != index_.end()) {
            items_[it->second] = std::move(value);
            return items_[it->second];
        }
        index_[name] = items_.size();
        items_.push_back(std::move(value));
        return items_.back();
    }
    const T *find(const std::string &name) const {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : &items_[it->second];
    }
    const std::vector<T> &items() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    std::vector<T> items_;
    std::unordered_map<std::string, size_t> index_;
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
