/*
 * Helpers for character tests: placing a unit in the area, reading back its calls and sounds, and
 * steering the random generator.
 */
#include "NpcFixture.hpp"

#include "core/Calls.hpp"
#include "runtime/world/AnimationPlayer.hpp"
#include "runtime/world/Audio.hpp"

namespace testing_support {

std::vector<std::string> NpcTest::logOf(const std::set<std::string> &nodes) {
    std::vector<std::string> out;
    // The node's name is what stands before the first dot: "Npc.play" is kept when `nodes` holds
    // "Npc".
    for (const std::string &e : Recorder::log())
        if (nodes.count(e.substr(0, e.find('.')))) out.push_back(e);
    return out;
}

eng::Node2D *NpcTest::addNpc(const char *name, godot::Vector2 position, const UnitKit &kit) {
    eng::Node2D *n = makeUnit(name, kit);
    if (auto *anim = dynamic_cast<eng::AnimationPlayer *>(n->get_node_or_null(eng::NodePath("AnimationPlayer")))) {
        for (const char *looping : {"Idle", "Walk"})
            if (auto a = anim->get_animation(looping); a.is_valid()) a->set_loop(true);
    }
    n->set_position(position);
    area->add_child(n);
    return n;
}

int NpcTest::played(eng::Node *unit, const char *sound) {
    auto *p = dynamic_cast<eng::AudioStreamPlayer2D *>(
        unit->get_node_or_null(eng::NodePath((std::string("SamplePlayer2D/") + sound).c_str())));
    // -1 means the unit has no such sound player, 0 that it has one which never played.
    return p ? p->voice().play_count : -1;
}

void nextDrawIs(int value) {
    // Found by trying seeds, so the test does not depend on how the generator is built.
    for (uint32_t s = 0;; ++s) {
        pelko::Random::seed(s);
        if (pelko::Random::next() == value) {
            // The trial draw moved the generator on, so the same seed is set again to make `value`
            // come next. The search ends only on a match, so `value` must be one the generator can
            // return.
            pelko::Random::seed(s);
            return;
        }
    }
}

} // namespace testing_support
