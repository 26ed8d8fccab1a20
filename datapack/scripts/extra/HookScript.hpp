#pragma once
// Behaviour scripts (the "ExtraScript" child of an area or a unit). The game library calls a few
// hooks always and the others only when `has_method` reports them, so which of those a script
// answers is set per node: its "hooks" property lists them. Every hook call is logged.

#include "runtime/Script.hpp"
#include "scripts/ScriptUtil.hpp"

#include <string>
#include <vector>

namespace datapack {

class HookScript : public eng::HostScript {
public:
    // "name(arg, ...)" per hook call, newest last; the area or unit itself is left out of the arguments.
    eng::Array getCallLog() const;
    eng::Array getHooks() const;   // the gated hooks this node answers

protected:
    // The answer of a gated hook: canActivate → canActivateAnswer, customEvent → customEventAnswer,
    // onHit → the damage × hitFactor, musicTrack → track; the rest answer nil.
    eng::Variant answer(const std::string &hook, const eng::Variant **args, int argc);
    void log_call(const std::string &hook, const eng::Variant **args, int argc);

    // Registers the shared methods and properties, and the gated hooks a class may answer (a node
    // answers those of them that its "hooks" lists).
    template <class S> static void install(eng::HostScriptBuilder<S> &b, const std::vector<std::string> &gated);

    eng::Array hooks_;
    bool can_activate_answer_ = false;
    bool custom_event_answer_ = false;
    double hit_factor_ = 1.0;
    eng::String track_;

private:
    eng::Array log_;
    bool answers(const std::string &hook) const;
    static void install_dynamic(eng::ScriptClass *cls, std::vector<std::string> gated);
};

template <class S> void HookScript::install(eng::HostScriptBuilder<S> &b, const std::vector<std::string> &gated) {
    b.method("getCallLog", &HookScript::getCallLog).method("getHooks", &HookScript::getHooks);
    add_property(b.cls(), "hooks", &HookScript::hooks_);
    add_property(b.cls(), "canActivateAnswer", &HookScript::can_activate_answer_);
    add_property(b.cls(), "customEventAnswer", &HookScript::custom_event_answer_);
    add_property(b.cls(), "hitFactor", &HookScript::hit_factor_);
    add_property(b.cls(), "track", &HookScript::track_);
    install_dynamic(b.cls(), gated);
}

} // namespace datapack
