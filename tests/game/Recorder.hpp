#pragma once
// A recording double for the data pack's script objects: logs every call by name into one shared
// log (so tests can check the order of calls across objects) and answers what the test sets.

#include "runtime/Node.hpp"
#include "runtime/Script.hpp"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

class Recorder : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://test/recorder.gd";
    static void registerScript();
    // The shared log: "<node name>.<method>" per call, in call order.
    static std::vector<std::string> &log();
    static std::vector<std::string> callsTo(const std::string &node);

    // Answers: a queue per method is used first (one value per call), then the fixed answer.
    void answer(const std::string &method, const godot::Variant &value) { answers_[method] = value; }
    void answerSequence(const std::string &method, std::vector<godot::Variant> values) {
        sequences_[method] = std::deque<godot::Variant>(values.begin(), values.end());
    }
    // An answer for the calls whose first argument equals the given value; checked before the rest.
    void answerWhen(const std::string &method, const godot::Variant &firstArg, const godot::Variant &value) {
        byFirstArg_[method].push_back({firstArg, value});
    }
    // With a method list, the double has exactly those methods; without one it has every method.
    void only(std::set<std::string> methods) { methods_ = std::move(methods); restricted_ = true; }
    // The arguments of each call of a method, in order.
    const std::vector<std::vector<godot::Variant>> &argsOf(const std::string &method) { return args_[method]; }
    int count(const std::string &method) { return int(args_[method].size()); }

    bool has(const std::string &method) const;
    godot::Variant invoke(const std::string &method, const godot::Variant **args, int argc);

private:
    std::map<std::string, godot::Variant> answers_;
    std::map<std::string, std::deque<godot::Variant>> sequences_;
    std::map<std::string, std::vector<std::pair<godot::Variant, godot::Variant>>> byFirstArg_;
    std::map<std::string, std::vector<std::vector<godot::Variant>>> args_;
    std::set<std::string> methods_;
    bool restricted_ = false;
};

// A node carrying a recorder, and the recorder itself.
eng::Node *makeRecorder(const char *engine_class, const char *name, Recorder **out = nullptr);
Recorder *recorderOf(eng::Node *node);

} // namespace testing_support
