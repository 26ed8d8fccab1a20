// Signals: user signals, connections with binds and flags, and their delivery. A connection is
// held by its source and remembered by its target, so it dies with either end.

#include "runtime/Object.hpp"

#include "runtime/Log.hpp"
#include "runtime/Script.hpp"

#include <algorithm>

namespace eng {

// Incoming links go first, which also takes out connections from this object to itself. Each
// remaining outgoing connection then erases one matching record from its target: two methods of
// one target on the same signal left two equal records, and two passes remove both.
void Object::drop_connections() {
    drop_incoming();
    for (auto &sig : connections_) {
        for (const Connection &c : sig.second) {
            Object *t = ObjectDB::get(c.target_id);
            if (!t) continue;
            auto &in = t->incoming_;
            auto it = std::find(in.begin(), in.end(), std::make_pair(id_, sig.first));
            if (it != in.end()) in.erase(it);
        }
    }
    connections_.clear();
}

void Object::drop_incoming() {
    // The list is moved to a local, so the loop walks a copy that no longer depends on the member.
    auto incoming = std::move(incoming_);
    incoming_.clear();
    for (auto &in : incoming) {
        Object *src = ObjectDB::get(in.first);
        if (!src) continue;
        auto it = src->connections_.find(in.second);
        if (it == src->connections_.end()) continue;
        auto &v = it->second;
        // Matches by target alone, so one pass removes this object's connections to that signal
        // whatever their method. A repeated record for the same source and signal then finds
        // nothing left to erase.
        v.erase(std::remove_if(v.begin(), v.end(), [this](const Connection &c) { return c.target_id == id_; }),
                v.end());
    }
}

void Object::add_user_signal(const String &name) {
    // A name already known from the script chain or the engine class is ignored without an error,
    // as is a repeated user signal.
    if (!has_signal(name)) user_signals_.push_back(name.std_str());
}

// Looks in the object's own user signals, then from the script class up through its bases, then in
// the engine class.
bool Object::has_signal(const String &name) const {
    const std::string &s = name.std_str();
    if (std::find(user_signals_.begin(), user_signals_.end(), s) != user_signals_.end()) return true;
    if (script_)
        for (ScriptClass *c = script_->cls; c; c = c->base)
            if (c->signals.find(s)) return true;
    ClassInfo *ci = class_info();
    return ci && ci->has_signal(s);
}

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
    // Signal, target and method identify a connection; different binds or flags do not make a
    // second one.
    if (is_connected(signal, target, method)) {
        Log::error("Signal '" + signal.std_str() + "' is already connected to given method '" + method.std_str() +
                   "' in that object.");
        return godot::ERR_INVALID_PARAMETER;
    }
    // Both ends are recorded together, one incoming record per connection, which the teardown and
    // disconnect code counts on.
    connections_[signal.std_str()].push_back(Connection{target->get_instance_id(), method.std_str(), binds, flags});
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
            auto &in = target->incoming_;
            // The record holds no method name, so any equal pair will do, and only one is erased:
            // other methods on this signal still need theirs.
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
    // An entry can stay behind with an empty list after its last disconnect; that also counts as
    // 0.
    return it == connections_.end() ? 0 : int(it->second.size());
}

int Object::connection_total() const {
    size_t n = 0;
    for (const auto &signal : connections_) n += signal.second.size();
    return int(n);
}

// Delivery follows connection order over a copy. A connection made by a handler waits for the next
// emission, while one removed by a handler is still called in this one if its target lives.
void Object::emit_signal(const String &signal, const Variant **args, int argc) {
    auto it = connections_.find(signal.std_str());
    if (it == connections_.end()) return;
    std::vector<Connection> snapshot = it->second; // handlers may connect and disconnect
    // Kept in a local because the member cannot be read once a handler has freed this object.
    uint64_t self = id_;
    for (const Connection &c : snapshot) {
        Object *target = ObjectDB::get(c.target_id);
        if (!target) continue;
        // Disconnected before the call, so a handler that emits the signal again is not re-entered
        // through this connection, and it may connect itself anew.
        if (c.flags & CONNECT_ONESHOT) disconnect(signal, target, String(c.method.c_str()));
        if (c.flags & CONNECT_DEFERRED) {
            // The arguments are only pointers from the caller, so a call that runs later gets
            // their values in an array, binds last.
            Array a;
            for (int i = 0; i < argc; ++i) a.append(*args[i]);
            for (int i = 0; i < c.binds.size(); ++i) a.append(c.binds[i]);
            target->call_deferred(String(c.method.c_str()), a);
        } else if (c.binds.empty()) {
            target->call(String(c.method.c_str()), args, argc);
        } else {
            // Emitted arguments come first, then binds. With 2 arguments and 1 bind the vector
            // holds 4 pointers, the last a null terminator, and the count passed is 3.
            std::vector<const Variant *> all(args, args + argc);
            for (int i = 0; i < c.binds.size(); ++i) all.push_back(&c.binds[i]);
            all.push_back(nullptr);
            target->call(String(c.method.c_str()), all.data(), int(all.size()) - 1);
        }
        if (!ObjectDB::get(self)) return; // a handler freed the emitter
    }
}

} // namespace eng
