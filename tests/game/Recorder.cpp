#include "Recorder.hpp"

#include "GameFixture.hpp"

namespace testing_support {

std::vector<std::string> &Recorder::log() {
    static std::vector<std::string> l;
    return l;
}

// The dot belongs to the prefix, so asking for "Bat" does not pick up "Bat2.hit". Nodes with equal
// names cannot be told apart here.
std::vector<std::string> Recorder::callsTo(const std::string &node) {
    std::vector<std::string> out;
    std::string prefix = node + ".";
    for (const std::string &e : log())
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e.substr(prefix.size()));
    return out;
}

bool Recorder::has(const std::string &method) const {
    // Engine callbacks are not script methods of a double.
    if (method == "_ready" || method == "_physics_process" || method == "_init") return false;
    return !restricted_ || methods_.count(method) > 0;
}

godot::Variant Recorder::invoke(const std::string &method, const godot::Variant **args, int argc) {
    std::string who = owner() ? owner_as<eng::Node>()->get_name().std_str() : std::string("?");
    log().push_back(who + "." + method);
    std::vector<godot::Variant> a;
    for (int i = 0; i < argc; ++i) a.push_back(*args[i]);
    args_[method].push_back(a);
    // Pairs are tried in the order they were added, so the first match wins, and a match takes
    // nothing from the queue.
    auto when = byFirstArg_.find(method);
    if (when != byFirstArg_.end() && argc > 0)
        for (const auto &w : when->second)
            if (w.first == *args[0]) return w.second;
    auto seq = sequences_.find(method);
    // With the queue {1, 2} and the fixed answer 7, calls return 1, 2, 7, 7.
    if (seq != sequences_.end() && !seq->second.empty()) {
        godot::Variant v = seq->second.front();
        seq->second.pop_front();
        return v;
    }
    auto it = answers_.find(method);
    return it == answers_.end() ? godot::Variant() : it->second;
}

void Recorder::registerScript() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::HostScriptBuilder<Recorder> b(kPath, "Object");
    b.cls()->dynamic_has = [](void *ud, const std::string &m) {
        return static_cast<Recorder *>(static_cast<eng::HostScript *>(ud))->has(m);
    };
    b.cls()->dynamic_call = [](void *ud, const std::string &m, const godot::Variant **args, int argc, godot::Variant &ret) {
        auto *r = static_cast<Recorder *>(static_cast<eng::HostScript *>(ud));
        // A refused method is neither logged nor counted, and ret stays as it was.
        if (!r->has(m)) return false;
        ret = r->invoke(m, args, argc);
        return true;
    };
}

eng::Node *makeRecorder(const char *engine_class, const char *name, Recorder **out) {
    Recorder::registerScript();
    eng::Node *n = makeNode(engine_class, name, Recorder::kPath);
    if (out) *out = recorderOf(n);
    return n;
}

Recorder *recorderOf(eng::Node *node) { return eng::host_script<Recorder>(node); }

} // namespace testing_support
