#pragma once
// Plays Animation resources on the nodes under its root node, advanced in the idle step of the
// frame. A track's node is looked up on every advance, so a node freed or renamed meanwhile is
// simply skipped (reported once per start).

#include "runtime/Node.hpp"
#include "runtime/world/Animation.hpp"

#include <PoolArrays.hpp>

#include <map>
#include <string>
#include <vector>

namespace eng {

class AnimationPlayer : public Node {
    ENG_CLASS(AnimationPlayer, Node)
public:
    int add_animation(const String &name, Ref<Animation> animation); // an Error code
    void remove_animation(const String &name);
    bool has_animation(const String &name) const;
    Ref<Animation> get_animation(const String &name) const; // null when missing
    godot::PoolStringArray get_animation_list() const;      // sorted

    // A new name starts at 0 (at the end with from_end); the assigned one resumes where it is and
    // restarts only once it had reached its end. An unknown name is an error and changes nothing.
    void play(const String &name = String(), double custom_blend = -1, double custom_speed = 1.0,
              bool from_end = false);
    void stop(bool reset = true); // reset: position 0 and no current animation; no key is re-applied
    bool is_playing() const { return playing_; }
    String get_current_animation() const { return playing_ ? assigned_ : String(); }
    String get_assigned_animation() const { return assigned_; }
    double get_current_animation_position() const;
    double get_current_animation_length() const;
    double get_speed_scale() const { return speed_scale_; }
    void set_speed_scale(double scale);
    String get_autoplay() const { return autoplay_; }
    void set_autoplay(const String &name) { autoplay_ = name; }
    NodePath get_root() const { return root_; }
    void set_root(const NodePath &path) { root_ = path; }

    // One idle step: move by delta x speed, apply the tracks, and at a non-looping end stop and
    // emit animation_finished(name). The player may be freed by the handlers; nothing of it is
    // touched after the signal.
    void advance(double delta);

    void ready_hook() override; // autoplay

private:
    std::map<std::string, Ref<Animation>> animations_;
    String assigned_;
    Ref<Animation> current_;
    double position_ = 0;
    double custom_speed_ = 1;
    double speed_scale_ = 1;
    bool playing_ = false;
    String autoplay_;
    NodePath root_{".."};
    std::vector<char> reported_; // tracks whose target was missing since the last start

    // False when the player was freed while the tracks ran.
    bool apply_tracks(Animation *anim, double from, double to, bool forward, bool wrapped, bool ended);
    void report_once(size_t track, const std::string &message);
};

} // namespace eng
