#pragma once

#include "Animation.hpp"
#include "Node.hpp"
#include "Ref.hpp"

namespace godot {

// Advances in the idle step; emits "animation_finished"(name) when a non-looping animation ends.
class AnimationPlayer : public Node {
public:
    static const char *___get_class_name() { return "AnimationPlayer"; }
    static AnimationPlayer *_new();

    int64_t add_animation(const String &name, const Ref<Animation> &animation); // an Error code
    bool has_animation(const String &name) const;
    Ref<Animation> get_animation(const String &name) const;       // null when missing
    // A new name starts at 0; the assigned one resumes, restarting only after it ended.
    void play(const String &name = "", real_t custom_blend = -1, real_t custom_speed = 1.0, bool from_end = false);
    void stop(bool reset = true);
    bool is_playing() const;
    String get_current_animation() const;                         // "" when not playing
    String get_assigned_animation() const;                        // kept after the end
    real_t get_current_animation_position() const;                // engine error and 0 with none
    real_t get_current_animation_length() const;                  // engine error and 0 with none
    real_t get_speed_scale() const;
    void set_speed_scale(real_t speed);
    String get_autoplay() const;
    void set_autoplay(const String &name);
    NodePath get_root() const;                                    // ".." by default
    void set_root(const NodePath &path);
};

} // namespace godot
