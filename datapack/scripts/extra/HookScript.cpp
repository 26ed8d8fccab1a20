/*
 * Lets one script class answer a different set of hooks on each node. The class gets two dynamic
 * callbacks, one that reports whether a hook exists and one that runs it; both check the class's
 * gated names and then the node's own hooks_ list. An accepted call is logged first and then
 * answered from the node's properties.
 */
#include "scripts/extra/HookScript.hpp"

#include "runtime/Node.hpp"

#include <algorithm>

namespace datapack {

using eng::Array;
using eng::String;
using eng::Variant;

Array HookScript::getCallLog() const { return log_.duplicate(); }
Array HookScript::getHooks() const { return hooks_.duplicate(); }

bool HookScript::answers(const std::string &hook) const {
    for (int i = 0; i < hooks_.size(); ++i)
        if (String(hooks_[i]).std_str() == hook) return true;
    return false;
}

void HookScript::log_call(const std::string &hook, const Variant **args, int argc) {
    std::string entry = hook + "(";
    bool first = true;
    // The hooks pass the area or the unit first: the node this script belongs to.
    auto *self = owner_as<eng::Node>();
    eng::Object *holder = self ? self->get_parent() : nullptr;
    for (int i = 0; i < argc; ++i) {
        eng::Object *o = eng::to_object(*args[i]);
        // The owner and its parent are dropped, so a hit passed as (unit, 5) is logged with the 5
        // alone.
        if (o && (o == owner() || o == holder)) continue;
        // Other nodes by name: instance ids differ from run to run, names do not.
        auto *n = dynamic_cast<eng::Node *>(o);
        std::string text = n ? n->get_name().std_str() : String(*args[i]).std_str();
        entry += (first ? "" : ", ") + text;
        first = false;
    }
    append_capped(log_, String((entry + ")").c_str()));
}

Variant HookScript::answer(const std::string &hook, const Variant **args, int argc) {
    if (hook == "canActivate") return can_activate_answer_;
    if (hook == "customEvent") return custom_event_answer_;
    if (hook == "musicTrack") return track_;
    // The damage is the second argument, after the unit: 10 with a factor of 0.5 answers 5, and a
    // call without it answers 0.
    if (hook == "onHit") return argc >= 2 ? double(*args[1]) * hit_factor_ : 0.0;
    return Variant();
}

void HookScript::install_dynamic(eng::ScriptClass *cls, std::vector<std::string> gated) {
    // Holds its own copy of the names, because the callbacks stored in the class outlive this
    // call.
    auto is_gated = [gated](const std::string &m) { return std::find(gated.begin(), gated.end(), m) != gated.end(); };
    // Goes back through HostScript, the type the void pointer stands for, before stepping down to
    // HookScript.
    auto self = [](void *ud) { return static_cast<HookScript *>(static_cast<eng::HostScript *>(ud)); };
    cls->dynamic_has = [is_gated, self](void *ud, const std::string &m) { return is_gated(m) && self(ud)->answers(m); };
    cls->dynamic_call = [is_gated, self](void *ud, const std::string &m, const Variant **args, int argc, Variant &ret) {
        HookScript *s = self(ud);
        // Both tests are repeated here, so a call made without asking dynamic_has first is still
        // refused, with nothing logged and ret untouched.
        if (!is_gated(m) || !s->answers(m)) return false;
        s->log_call(m, args, argc);
        ret = s->answer(m, args, argc);
        return true;
    };
}

} // namespace datapack
